# One place that finds the whole stack; targets pick what they need.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

find_package(nlohmann_json 3.10 REQUIRED)
find_package(spdlog REQUIRED)
find_package(CLI11 REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(ZLIB REQUIRED)
find_package(CURL REQUIRED)
find_package(LibXml2 REQUIRED)
find_package(Boost 1.74 REQUIRED)

# These ship no usable CMake package on Debian 12.
pkg_check_modules(PCRE2 REQUIRED IMPORTED_TARGET libpcre2-8)
pkg_check_modules(UTF8PROC REQUIRED IMPORTED_TARGET libutf8proc)
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)

if(VORMELLE_BUILD_RENDER)
  find_package(SDL2 REQUIRED)
  find_package(SDL2_ttf REQUIRED)
  find_package(Fontconfig REQUIRED)
endif()

if(VORMELLE_BUILD_UI)
  find_package(Qt6 REQUIRED COMPONENTS Widgets Test)
endif()

if(VORMELLE_BUILD_TESTS)
  find_package(GTest REQUIRED)
endif()
if(VORMELLE_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()
