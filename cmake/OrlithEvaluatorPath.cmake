# orlith_evaluator_path(<result> <bindir> <libexecdir> <full-bindir> <full-libexecdir>)
#
# Sets <result> to the folder in which the installed program looks for its evaluator, given the
# install folders as GNUInstallDirs has them (CMAKE_INSTALL_BINDIR, CMAKE_INSTALL_LIBEXECDIR and
# their _FULL_ forms). Relative install folders give a path relative to the program's own folder,
# so that `cmake --install --prefix` moves both programs together. An absolute libexec folder is
# where the evaluator goes whatever the prefix, so it is used as it stands. With an absolute bin
# folder the program stays put while --prefix moves the evaluator to a place the program cannot
# know: it looks where the configured prefix puts it.
function(orlith_evaluator_path result bindir libexecdir full_bindir full_libexecdir)
  if(IS_ABSOLUTE "${libexecdir}" OR IS_ABSOLUTE "${bindir}")
    set(folder "${full_libexecdir}/orlith")
  else()
    file(RELATIVE_PATH folder "${full_bindir}" "${full_libexecdir}/orlith")
  endif()
  set(${result} "${folder}" PARENT_SCOPE)
endfunction()
