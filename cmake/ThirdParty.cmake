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
  # Not set(... ""): an empty normal variable would make find_file skip its
  # search and leave libharu without zlib.
  unset(RS_HPDF_ZLIB)
  if(RS_WINDOWS)
    # The static archive by its file name: by "z" find_library would
    # prefer libz.dll.a. (find_file looks in include folders and never
    # found it.)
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

# libxlsxwriter (the report as an Excel workbook): its sources from Debian's
# source package (third_party/libxlsxwriter, see scripts/install-deps.sh)
# with the minizip, tmpfileplus and MD5 sources it bundles, on Linux too, so
# that every target writes the same cells. With USE_DTOA_LIBRARY the library
# writes every double (cell values, formula results, widths) through one
# function, emyg_dtoa; cmake/xlsxwriter_shortest_double.cpp stands in for
# the bundled one and writes the shortest text that reads back as the same
# double (libxlsxwriter's own printf "%.16G" drops the 17th digit some
# values need), as the CSV writer does, whatever the C locale. zlib:
# mingw-w64's static library for Windows, the system's on Linux. MinGW's
# narrow fopen takes the ANSI code page, so on Windows minizip opens the
# workbook through a UTF-8 shim (the paths the module hands it are UTF-8).
# The 32-bit Linux build (binary-interface test only) has no zlib and no
# workbook.
if(RS_TARGET STREQUAL "linux" OR RS_WINDOWS)
  set(RS_XLSX_DIR ${RS_THIRD_PARTY}/libxlsxwriter)
  if(NOT EXISTS ${RS_XLSX_DIR}/src/workbook.c)
    message(FATAL_ERROR "third_party/libxlsxwriter is missing: run scripts/install-deps.sh")
  endif()
  file(GLOB RS_XLSX_SOURCES ${RS_XLSX_DIR}/src/*.c)
  list(APPEND RS_XLSX_SOURCES
    ${RS_XLSX_DIR}/third_party/minizip/ioapi.c
    ${RS_XLSX_DIR}/third_party/minizip/zip.c
    ${RS_XLSX_DIR}/third_party/tmpfileplus/tmpfileplus.c
    ${RS_XLSX_DIR}/third_party/md5/md5.c
    ${CMAKE_CURRENT_LIST_DIR}/xlsxwriter_shortest_double.cpp)
  add_library(rs_xlsxwriter STATIC ${RS_XLSX_SOURCES})
  target_include_directories(rs_xlsxwriter SYSTEM PUBLIC ${RS_XLSX_DIR}/include)
  target_compile_definitions(rs_xlsxwriter PRIVATE NOCRYPT NOUNCRYPT USE_DTOA_LIBRARY)
  # the number hook's header (base/round_trip_number.h)
  target_include_directories(rs_xlsxwriter PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_options(rs_xlsxwriter PRIVATE "$<$<COMPILE_LANGUAGE:C>:-w;-O2>")
  if(RS_WINDOWS)
    target_sources(rs_xlsxwriter PRIVATE ${CMAKE_CURRENT_LIST_DIR}/xlsxwriter_utf8_fopen.c)
    set_source_files_properties(${RS_XLSX_DIR}/third_party/minizip/ioapi.c PROPERTIES
      COMPILE_DEFINITIONS "fopen64=rs_xlsx_fopen64")
    target_link_libraries(rs_xlsxwriter PUBLIC ${RS_HPDF_ZLIB})
  else()
    find_package(ZLIB REQUIRED)
    target_link_libraries(rs_xlsxwriter PUBLIC ZLIB::ZLIB)
  endif()
endif()
