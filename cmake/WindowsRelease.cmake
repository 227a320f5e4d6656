# What a site installs from a Windows build: each program with a version
# resource (file and product version from the project's version number,
# product name, description, original file name) and stripped, its debug
# information kept beside it in <file>.debug with a debug link, so that a
# crash address can still be resolved (gdb, addr2line -e <file>.debug).
#
#   rs_windows_release(<target> DESCRIPTION <text>)
if(NOT RS_WINDOWS)
  function(rs_windows_release)
  endfunction()
  return()
endif()

set(RS_VERSION_RC_TEMPLATE ${CMAKE_CURRENT_LIST_DIR}/version.rc.in)

function(rs_windows_release target)
  cmake_parse_arguments(R "" "DESCRIPTION" "" ${ARGN})
  get_target_property(type ${target} TYPE)
  get_target_property(output_name ${target} OUTPUT_NAME)
  if(NOT output_name)
    set(output_name ${target})
  endif()
  if(type STREQUAL "SHARED_LIBRARY")
    set(RS_FILE_TYPE "0x2L")  # VFT_DLL
    set(RS_ORIGINAL_NAME "${output_name}.dll")
  else()
    set(RS_FILE_TYPE "0x1L")  # VFT_APP
    set(RS_ORIGINAL_NAME "${output_name}.exe")
  endif()
  set(RS_DESCRIPTION "${R_DESCRIPTION}")
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc)
  configure_file(${RS_VERSION_RC_TEMPLATE} ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})

  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_OBJCOPY} --only-keep-debug $<TARGET_FILE:${target}> $<TARGET_FILE:${target}>.debug
    COMMAND ${CMAKE_OBJCOPY} --strip-all $<TARGET_FILE:${target}>
    COMMAND ${CMAKE_COMMAND} -E chdir $<TARGET_FILE_DIR:${target}>
            ${CMAKE_OBJCOPY} --add-gnu-debuglink=$<TARGET_FILE_NAME:${target}>.debug $<TARGET_FILE_NAME:${target}>
    COMMENT "Release: ${RS_ORIGINAL_NAME} stripped, its debug information in ${RS_ORIGINAL_NAME}.debug"
    VERBATIM)
endfunction()
