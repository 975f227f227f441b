// idepc_main.cpp - main() of idepc.
#include <iostream>

#include "idepc.h"

int main(int argc, char **argv)
{
    return host::IdePcMain(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
