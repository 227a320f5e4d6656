# SQLite: Debian's library on Linux; elsewhere the amalgamation that
# scripts/install-deps.sh makes from Debian's source package.
set(RS_THIRD_PARTY ${CMAKE_SOURCE_DIR}/third_party)

if(RS_TARGET STREQUAL "linux")
  find_package(SQLite3 REQUIRED)
  add_library(rs_sqlite INTERFACE)
  target_link_libraries(rs_sqlite INTERFACE SQLite::SQLite3)
else()
  if(NOT EXISTS ${RS_THIRD_PARTY}/sqlite/sqlite3.c)
    message(FATAL_ERROR "third_party/sqlite is missing: run scripts/install-deps.sh")
  endif()
  add_library(rs_sqlite STATIC ${RS_THIRD_PARTY}/sqlite/sqlite3.c)
  target_include_directories(rs_sqlite SYSTEM PUBLIC ${RS_THIRD_PARTY}/sqlite)
  target_compile_definitions(rs_sqlite PRIVATE
    SQLITE_THREADSAFE=1 SQLITE_OMIT_LOAD_EXTENSION SQLITE_DEFAULT_FOREIGN_KEYS=1
    SQLITE_DQS=0)
  target_compile_options(rs_sqlite PRIVATE -w -O2)
  if(NOT RS_WINDOWS)
    target_link_libraries(rs_sqlite PUBLIC pthread dl)
  endif()
endif()

# GoogleTest: only the linux build has it and runs the unit tests
# (tests/CMakeLists.txt then defines rs_add_test). The cross builds go through
# the same test folders; there rs_add_test declares the test executable but
# leaves it out of the build and registers nothing, so that a folder's
# further commands on it (dependencies, definitions, properties) still hold.
if(NOT RS_TARGET STREQUAL "linux")
  function(rs_add_test name)
    cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} EXCLUDE_FROM_ALL ${T_SOURCES})
  endfunction()
endif()
