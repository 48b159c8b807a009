# Cross build for 64-bit Windows with Debian's mingw-w64 compiler (package g++-mingw-w64-x86-64-posix,
# whose POSIX thread model gives std::thread). Use:
#     cmake -S . -B build-mingw --toolchain cmake/x86_64-w64-mingw32.cmake [-DCMAKE_FIND_ROOT_PATH=PREFIX]
# PREFIX holds what the tests and the tool need built for Windows (.ci/cross-deps makes it). Tests run
# under wine, with the compiler's runtime DLLs on wine's PATH.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(SWDE20_CROSS_TRIPLET x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${SWDE20_CROSS_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${SWDE20_CROSS_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${SWDE20_CROSS_TRIPLET}-windres)

list(APPEND CMAKE_FIND_ROOT_PATH /usr/${SWDE20_CROSS_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(SWDE20_WINE wine)
if(SWDE20_WINE)
    # libstdc++-6.dll and libgcc_s_seh-1.dll lie beside the compiler's libraries, libwinpthread-1.dll in
    # the target's library folder.
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libstdc++-6.dll
                    OUTPUT_VARIABLE runtime_dll OUTPUT_STRIP_TRAILING_WHITESPACE)
    get_filename_component(runtime_dir "${runtime_dll}" DIRECTORY)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run ${runtime_dir}
        /usr/${SWDE20_CROSS_TRIPLET}/lib --)
endif()
