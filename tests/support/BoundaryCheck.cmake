# Builds each probe of PROBES ("target=builds", "target=unfound" or "target=guarded") in
# BUILD_DIR. A refused probe passes only when the compiler refused it for the expected reason,
# so a probe broken some other way does not pass.
set(reason_unfound "Internal\\.h: No such file")
set(reason_guarded "#error \"platform/internal/ is the layer's own")
foreach(probe ${PROBES})
  string(REPLACE "=" ";" parts "${probe}")
  list(GET parts 0 target)
  list(GET parts 1 expected)
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${target}
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(expected STREQUAL "builds")
    if(NOT result EQUAL 0)
      message(FATAL_ERROR "${target} should build:\n${output}")
    endif()
    message(STATUS "${target}: builds")
  elseif(result EQUAL 0)
    message(FATAL_ERROR "${target} built: the program's logic must not reach platform/internal/")
  elseif(NOT output MATCHES "${reason_${expected}}")
    message(FATAL_ERROR "${target} failed, but not with \"${reason_${expected}}\":\n${output}")
  else()
    message(STATUS "${target}: refused (${expected})")
  endif()
endforeach()
