# Cross-building Tyld for 64-bit Windows with MinGW-w64 against the SDK that
# scripts/windows/sdk.sh builds (Qt and iconv). The SDK folder comes from TYLD_WIN_SDK
# (a cache variable or the environment).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(TYLD_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TYLD_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TYLD_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${TYLD_TRIPLE}-windres)

if(NOT TYLD_WIN_SDK)
  set(TYLD_WIN_SDK "$ENV{TYLD_WIN_SDK}")
endif()
if(NOT TYLD_WIN_SDK OR NOT EXISTS "${TYLD_WIN_SDK}/complete")
  message(FATAL_ERROR "TYLD_WIN_SDK must name a folder built by scripts/windows/sdk.sh")
endif()
set(TYLD_WIN_SDK "${TYLD_WIN_SDK}" CACHE PATH "The Windows SDK built by scripts/windows/sdk.sh")
# Try-compile projects see the same SDK.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TYLD_WIN_SDK)

set(CMAKE_FIND_ROOT_PATH /usr/${TYLD_TRIPLE} ${TYLD_WIN_SDK}/qt ${TYLD_WIN_SDK}/iconv)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Qt's moc, rcc and uic come from the host's Qt of the same version.
set(QT_HOST_PATH /usr CACHE PATH "")
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake CACHE PATH "")

# Test programs (and GoogleTest's discovery of their tests) run under Wine, with the SDK
# this tree was configured with: ctest then needs no TYLD_WIN_SDK in its environment.
set(CMAKE_CROSSCOMPILING_EMULATOR
    ${CMAKE_COMMAND} -E env TYLD_WIN_SDK=${TYLD_WIN_SDK} ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh)
