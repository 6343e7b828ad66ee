# The -posix compilers: their libstdc++ has std::thread and friends.
set(CMAKE_C_COMPILER ${VRNL_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VRNL_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${VRNL_TRIPLE}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${VRNL_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# One .exe that imports only system DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
