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

# libharu (PDF output of the report engine): Debian's library on Linux;
# elsewhere its sources from Debian's source package (third_party/libharu,
# see scripts/install-deps.sh), compiled here as a static library. libharu's
# own CMakeLists.txt expects to be the top-level project, so the sources are
# listed here instead; PNG support is left out (the engine hands libharu raw
# RGB pixels). zlib: Debian's mingw-w64 static library for the Windows
# targets (the DLL must need no zlib1.dll); the 32-bit Linux build has no
# zlib and writes uncompressed PDF.
if(RS_TARGET STREQUAL "linux")
  find_path(RS_HPDF_INCLUDE_DIR hpdf.h REQUIRED)
  find_library(RS_HPDF_LIBRARY hpdf REQUIRED)
  add_library(rs_hpdf INTERFACE)
  target_include_directories(rs_hpdf SYSTEM INTERFACE ${RS_HPDF_INCLUDE_DIR})
  target_link_libraries(rs_hpdf INTERFACE ${RS_HPDF_LIBRARY})
else()
  set(RS_HPDF_DIR ${RS_THIRD_PARTY}/libharu)
  if(NOT EXISTS ${RS_HPDF_DIR}/src/hpdf_doc.c)
    message(FATAL_ERROR "third_party/libharu is missing: run scripts/install-deps.sh")
  endif()
  # No normal variable of this name: it would hide the cache entry that
  # find_file makes, and libharu would be built without compression.
  unset(RS_HPDF_ZLIB)
  if(RS_WINDOWS)
    # The static archive by its file name (libz.dll.a would need zlib1.dll).
    find_library(RS_HPDF_ZLIB NAMES libz.a REQUIRED)
  endif()
  set(RS_HPDF_GENERATED ${CMAKE_BINARY_DIR}/third_party/libharu/include)
  set(LIBHPDF_STDC_HEADERS 1)
  set(LIBHPDF_HAVE_NOPNGLIB 1)
  set(HPDF_NOPNGLIB 1)
  if(RS_HPDF_ZLIB)
    set(LIBHPDF_HAVE_LIBZ 1)
  else()
    set(LIBHPDF_HAVE_NOZLIB 1)
  endif()
  configure_file(${RS_HPDF_DIR}/include/hpdf_config.h.cmake ${RS_HPDF_GENERATED}/hpdf_config.h)
  file(GLOB RS_HPDF_SOURCES ${RS_HPDF_DIR}/src/hpdf_*.c)
  add_library(rs_hpdf STATIC ${RS_HPDF_SOURCES})
  target_include_directories(rs_hpdf SYSTEM PUBLIC ${RS_HPDF_DIR}/include ${RS_HPDF_GENERATED})
  target_compile_options(rs_hpdf PRIVATE -w -O2)
  if(RS_HPDF_ZLIB)
    get_filename_component(RS_HPDF_ZLIB_DIR ${RS_HPDF_ZLIB} DIRECTORY)
    target_include_directories(rs_hpdf SYSTEM PRIVATE ${RS_HPDF_ZLIB_DIR}/../include)
    target_link_libraries(rs_hpdf PUBLIC ${RS_HPDF_ZLIB})
  endif()
  if(NOT RS_WINDOWS)
    target_link_libraries(rs_hpdf PUBLIC m)
  endif()
endif()
