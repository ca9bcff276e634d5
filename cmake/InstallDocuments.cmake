# Run by `cmake --install` (and by cpack): installs the manual page, the README and the example
# companion naming the folder this install puts the documents in. Their sources name the Debian
# package's /usr/share/doc/vemra; `cmake --install --prefix` may choose another prefix than the
# configured one, so the folder is known only now.
# Set before it is included: VEMRA_DOCUMENTS_SOURCE (the top of the sources), VEMRA_DOCUMENTS_BUILD
# (the build's docs folder, which holds the configured page), VEMRA_DOCUMENTS_DOCDIR and
# VEMRA_DOCUMENTS_MANDIR (as GNUInstallDirs gives them), VEMRA_GZIP.
function(vemra_install_folder relative result)
  if(IS_ABSOLUTE "${relative}")
    set(${result} "${relative}" PARENT_SCOPE)
  else()
    set(${result} "${CMAKE_INSTALL_PREFIX}/${relative}" PARENT_SCOPE)
  endif()
endfunction()
vemra_install_folder("${VEMRA_DOCUMENTS_DOCDIR}" documents)
vemra_install_folder("${VEMRA_DOCUMENTS_MANDIR}" manuals)

set(staged "${VEMRA_DOCUMENTS_BUILD}/as-installed")
file(MAKE_DIRECTORY "${staged}")
function(vemra_stage source name)
  file(READ "${source}" text)
  string(REPLACE "/usr/share/doc/vemra/" "${documents}/" text "${text}")
  file(WRITE "${staged}/${name}" "${text}")
endfunction()
vemra_stage("${VEMRA_DOCUMENTS_BUILD}/vemra.1" vemra.1)
vemra_stage("${VEMRA_DOCUMENTS_SOURCE}/README.md" README.md)
vemra_stage("${VEMRA_DOCUMENTS_SOURCE}/docs/examples/ml" ml)
# `gzip -n` leaves the name and the time out of the header: the same text gives the same bytes.
execute_process(COMMAND "${VEMRA_GZIP}" -n -9 -c "${staged}/vemra.1"
                OUTPUT_FILE "${staged}/vemra.1.gz" COMMAND_ERROR_IS_FATAL ANY)

file(INSTALL DESTINATION "${manuals}/man1" TYPE FILE FILES "${staged}/vemra.1.gz")
file(INSTALL DESTINATION "${documents}" TYPE FILE FILES "${staged}/README.md")
file(INSTALL DESTINATION "${documents}/examples" TYPE PROGRAM FILES "${staged}/ml")
