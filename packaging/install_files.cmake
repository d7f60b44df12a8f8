# Run by `cmake --install` (install(SCRIPT) in packaging/CMakeLists.txt): the files that name
# installed paths, made for the prefix of this install (`--prefix P`, or the package's /usr)
# so that an install anywhere starts and finds its own files, and the compressed ones, made
# the way Debian keeps them (gzip -9n: best compression, no name or time stamp inside).
# Set before it: HS_PACKAGING_SOURCE, HS_GZIP, HS_BINDIR, HS_DATADIR, HS_MANDIR, HS_DOCDIR
# (relative to the prefix).

# A relative prefix counts from the folder the install runs in, as for the installed files.
get_filename_component(hs_prefix "${CMAKE_INSTALL_PREFIX}" ABSOLUTE)
# The paths the files name: where the program will find them, without DESTDIR.
set(HS_BIN "${hs_prefix}/${HS_BINDIR}")
set(HS_DATA "${hs_prefix}/${HS_DATADIR}/hardspheres")
set(HS_DOC "${hs_prefix}/${HS_DOCDIR}")
set(hs_root "$ENV{DESTDIR}${hs_prefix}")

# hs_install_configured(SOURCE DESTINATION_FILE [GZIP]): configures SOURCE with the paths
# above into the install, compressed when asked.
function(hs_install_configured source destination)
  set(file "${hs_root}/${destination}")
  get_filename_component(folder "${file}" DIRECTORY)
  file(MAKE_DIRECTORY "${folder}")
  configure_file("${source}" "${file}" @ONLY)
  if(ARGN STREQUAL "GZIP")
    execute_process(COMMAND "${HS_GZIP}" -9nf "${file}" RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "gzip failed on ${file}")
    endif()
    set(file "${file}.gz")
  endif()
  message(STATUS "Installing: ${file}")
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${file}")
  set(CMAKE_INSTALL_MANIFEST_FILES "${CMAKE_INSTALL_MANIFEST_FILES}" PARENT_SCOPE)
endfunction()

hs_install_configured("${HS_PACKAGING_SOURCE}/hardspheres.desktop.in"
                      "${HS_DATADIR}/applications/hardspheres.desktop")
foreach(page hardspheres.1 hardspheres-export.1 hardspheres-lab.1)
  hs_install_configured("${HS_PACKAGING_SOURCE}/${page}" "${HS_MANDIR}/man1/${page}" GZIP)
endforeach()
hs_install_configured("${HS_PACKAGING_SOURCE}/changelog" "${HS_DOCDIR}/changelog" GZIP)
