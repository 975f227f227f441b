# The driver disk as people get it, included by the win32 build (target
# disk, not part of the default build): build/win32/disk/idedisk.img, a 1.44 MB floppy image, and
# idedisk.iso, a CD image, each holding the two executables, the vendor
# INFs, the driver files and README.TXT, every name in 8.3 form (the
# remover is IDEREMOV.EXE). The driver files are the stand-ins of the
# bundled PCs' driver disk (samples/win98-k6417/drive_a), so that a run from
# an image can be held against a run from that folder.
include(${PROJECT_SOURCE_DIR}/cmake/disk.cmake)

set(standins ${PROJECT_SOURCE_DIR}/samples/win98-k6417/drive_a)
ide_driver_disk(disk ${CMAKE_BINARY_DIR}/disk
  IDESETUP.EXE=$<TARGET_FILE:idesetup>
  IDEREMOV.EXE=$<TARGET_FILE:ideremove>
  ORVHDD.INF=${standins}/orvhdd.inf
  KQHDD.INF=${standins}/kqhdd.inf
  K6407.MPD=${standins}/k6407.mpd
  K6417.MPD=${standins}/k6417.mpd
  KQIDE.MPD=${standins}/kqide.mpd
  IDEVSD.VXD=${standins}/idevsd.vxd
  README.TXT=${CMAKE_CURRENT_LIST_DIR}/README.TXT)
add_dependencies(disk idesetup ideremove)
