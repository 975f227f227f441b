# The driver disk's images, made by disk/make_disk.sh:
#
#   ide_driver_disk(TARGET OUT_DIR NAME=FILE...)
#
# adds TARGET, which makes OUT_DIR/idedisk.img (1.44 MB floppy) and
# OUT_DIR/idedisk.iso (CD) holding each FILE under its 8.3 NAME, and makes
# them again whenever one of the files or the script changes. A FILE may be
# a generator expression such as $<TARGET_FILE:idesetup>.
function(ide_driver_disk target out_dir)
  set(files)
  foreach(pair IN LISTS ARGN)
    string(REGEX REPLACE "^[^=]*=" "" file "${pair}")
    list(APPEND files "${file}")
  endforeach()
  set(script ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../disk/make_disk.sh)
  add_custom_command(
    OUTPUT ${out_dir}/idedisk.img ${out_dir}/idedisk.iso
    COMMAND ${script} ${out_dir} ${ARGN}
    DEPENDS ${files} ${script}
    COMMENT "The driver disk: ${out_dir}/idedisk.img and idedisk.iso"
    VERBATIM)
  add_custom_target(${target} DEPENDS ${out_dir}/idedisk.img ${out_dir}/idedisk.iso)
endfunction()
