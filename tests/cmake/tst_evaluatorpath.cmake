# The evaluator's folder as the installed program is built to look for it, one case a row.
# Run as: cmake -DORLITH_SOURCE_DIR=<source folder> -P tst_evaluatorpath.cmake
include(${ORLITH_SOURCE_DIR}/cmake/OrlithEvaluatorPath.cmake)

function(expect_evaluator_path row bindir libexecdir full_bindir full_libexecdir expected)
  orlith_evaluator_path(found "${bindir}" "${libexecdir}" "${full_bindir}" "${full_libexecdir}")
  if(NOT found STREQUAL expected)
    message(SEND_ERROR "${row}: expected '${expected}', got '${found}'")
  endif()
endfunction()

expect_evaluator_path("relative folders stay relative to the program"
  bin libexec /usr/local/bin /usr/local/libexec "../libexec/orlith")
expect_evaluator_path("an absolute libexec folder is used as it stands"
  bin /opt/helpers /usr/local/bin /opt/helpers "/opt/helpers/orlith")
expect_evaluator_path("an absolute bin folder looks in the configured libexec folder"
  /opt/tools/bin libexec /opt/tools/bin /usr/local/libexec "/usr/local/libexec/orlith")
