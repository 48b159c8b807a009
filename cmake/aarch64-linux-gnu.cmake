# Cross build for 64-bit ARM Linux with Debian's compiler (package g++-aarch64-linux-gnu); the programs
# run under qemu-user. Builds the scalar forms of the vector routines, which no x86-64 build runs. Use:
#     cmake -S . -B build-aarch64 --toolchain cmake/aarch64-linux-gnu.cmake [-DCMAKE_FIND_ROOT_PATH=PREFIX]
# PREFIX holds what the tests need built for the target (.ci/cross-deps makes it).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(SWDE20_CROSS_TRIPLET aarch64-linux-gnu)

set(CMAKE_C_COMPILER ${SWDE20_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${SWDE20_CROSS_TRIPLET}-g++)

list(APPEND CMAKE_FIND_ROOT_PATH /usr/${SWDE20_CROSS_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(SWDE20_QEMU qemu-aarch64)
if(SWDE20_QEMU)
    # The target's C library and loader come from the compiler's sysroot.
    set(CMAKE_CROSSCOMPILING_EMULATOR ${SWDE20_QEMU} -L /usr/${SWDE20_CROSS_TRIPLET})
endif()
