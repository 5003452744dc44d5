# 32-bit x86 Linux: every pointer and word is 4 bytes, as on 32-bit Windows.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER gcc)
set(CMAKE_CXX_COMPILER g++)
set(CMAKE_C_FLAGS_INIT "-m32")
set(CMAKE_CXX_FLAGS_INIT "-m32")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-m32")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-m32")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-m32")
# Debian's multiarch folder of the i386 libraries (GoogleTest's CMake package
# among them). CMake guesses it from the compiler's link folders, which lack
# it on a host where no i386 library was installed at the first configure.
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)
