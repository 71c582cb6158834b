# The browser build (emscripten): the libraries come from HORDE_WEB_PREFIX, which browser/deps.sh fills from
# Debian's sources; nothing of the host's /usr/include is seen, only the header-only libraries it links there.
if(NOT HORDE_WEB_PREFIX OR NOT EXISTS ${HORDE_WEB_PREFIX}/lib/libSDL2.a)
  message(FATAL_ERROR "HORDE_WEB_PREFIX must name the library prefix that browser/deps.sh printed")
endif()
list(APPEND CMAKE_FIND_ROOT_PATH ${HORDE_WEB_PREFIX})
set(ENV{PKG_CONFIG_LIBDIR} ${HORDE_WEB_PREFIX}/lib/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")

# Exceptions as the desktop has them (the content loader catches the JSON library's), with the engine's own
# instructions rather than the slower emulation in JavaScript. The coroutines come from <experimental/coroutine>.
add_compile_options(-fwasm-exceptions -Wno-deprecated-experimental-coroutine)
add_link_options(-fwasm-exceptions -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2)

function(horde_web_headers target)
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  target_include_directories(${target} INTERFACE ${HORDE_WEB_PREFIX}/include)
  target_compile_definitions(${target} INTERFACE ${ARGN})
endfunction()
horde_web_headers(glm::glm)
horde_web_headers(nlohmann_json::nlohmann_json)
horde_web_headers(fmt::fmt FMT_HEADER_ONLY)
horde_web_headers(spdlog::spdlog FMT_HEADER_ONLY)
horde_web_headers(CLI11::CLI11)
add_library(SQLite::SQLite3 STATIC IMPORTED GLOBAL)
set_target_properties(SQLite::SQLite3 PROPERTIES IMPORTED_LOCATION ${HORDE_WEB_PREFIX}/lib/libsqlite3.a
                                                 INTERFACE_INCLUDE_DIRECTORIES ${HORDE_WEB_PREFIX}/include)
