# `cmake --install` lays the launcher out under the prefix:
#   lib/kestu-vezuzudi/Kestu Vezuzudi.app/   the bundle, as the build makes it
#   bin/kestulauncher                        a relative link to the bundle's executable
#   share/applications/dk.quorelmedia.kestulauncher.desktop, share/icons/hicolor/…,
#   share/metainfo/dk.quorelmedia.kestulauncher.metainfo.xml, share/man/man1/kestulauncher.1.gz,
#   share/doc/kestu-vezuzudi/{copyright,changelog.gz}
# The bundle is the program's private tree, so it lies in lib/<package>/ (not the
# multiarch folder: nothing links against it). The command is a link, not a wrapper: the
# program finds its bundle through /proc/self/exe, which names the real file.

set(KESTU_INSTALL_BUNDLE "lib/kestu-vezuzudi/Kestu Vezuzudi.app")
set(KESTU_INSTALL_DOC "share/doc/kestu-vezuzudi")
# Independent of the umask of whoever builds.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

install(TARGETS Kestulauncher RUNTIME DESTINATION "${KESTU_INSTALL_BUNDLE}/Contents/MacOS")
# Modules the executable opens itself: plain files, not executables.
install(TARGETS kestu_window_module kestu_publish_module
  LIBRARY DESTINATION "${KESTU_INSTALL_BUNDLE}/Contents/Frameworks"
  PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
install(FILES "${KESTU_BUNDLE}/Contents/Info.plist" DESTINATION "${KESTU_INSTALL_BUNDLE}/Contents")
install(DIRECTORY "${KESTU_BUNDLE}/Contents/Resources" DESTINATION "${KESTU_INSTALL_BUNDLE}/Contents"
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

set(KESTU_COMMAND_LINK "${CMAKE_BINARY_DIR}/install/kestulauncher")
file(MAKE_DIRECTORY "${CMAKE_BINARY_DIR}/install")
file(CREATE_LINK "../${KESTU_INSTALL_BUNDLE}/Contents/MacOS/Kestulauncher" "${KESTU_COMMAND_LINK}" SYMBOLIC)
install(FILES "${KESTU_COMMAND_LINK}" DESTINATION bin)

# The system's menu entry starts the command; a launcher started from this copy finds
# it there and writes none of its own (OwnEntry).
install(FILES "${PROJECT_SOURCE_DIR}/packaging/dk.quorelmedia.kestulauncher.desktop"
  DESTINATION share/applications)
install(DIRECTORY "${KESTU_BUNDLE}/Contents/Resources/icons/hicolor" DESTINATION share/icons
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
install(FILES "${KESTU_BUNDLE}/Contents/Resources/dk.quorelmedia.kestulauncher.metainfo.xml"
  DESTINATION share/metainfo)

# The changelog's entry names this version and its release day.
execute_process(COMMAND date -R -u -d "${KESTU_RELEASE_DATE} 12:00"
  OUTPUT_VARIABLE KESTU_RELEASE_DATE_RFC2822 OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
configure_file("${PROJECT_SOURCE_DIR}/packaging/changelog.in" "${CMAKE_BINARY_DIR}/install/changelog" @ONLY)

# Debian wants these compressed without a name or time stamp inside (gzip -n), so that
# two builds give the same bytes.
set(KESTU_COMPRESSED "${CMAKE_BINARY_DIR}/install")
add_custom_command(OUTPUT "${KESTU_COMPRESSED}/kestulauncher.1.gz" "${KESTU_COMPRESSED}/changelog.gz"
  COMMAND sh -c "gzip -9 -n -c \"$1\" > kestulauncher.1.gz && gzip -9 -n -c changelog > changelog.gz"
          sh "${PROJECT_SOURCE_DIR}/packaging/kestulauncher.1"
  DEPENDS "${PROJECT_SOURCE_DIR}/packaging/kestulauncher.1" "${KESTU_COMPRESSED}/changelog"
  WORKING_DIRECTORY "${KESTU_COMPRESSED}"
  VERBATIM)
add_custom_target(kestu_install_files ALL
  DEPENDS "${KESTU_COMPRESSED}/kestulauncher.1.gz" "${KESTU_COMPRESSED}/changelog.gz")
install(FILES "${KESTU_COMPRESSED}/kestulauncher.1.gz" DESTINATION share/man/man1)
install(FILES "${PROJECT_SOURCE_DIR}/packaging/copyright" "${KESTU_COMPRESSED}/changelog.gz"
  DESTINATION "${KESTU_INSTALL_DOC}")
