# The Windows release (cmake --build --preset windows --target package):
#   Ravelline-<version>-win64.zip        Ravelline.aex, the user guide as HTML
#                                        with its pictures, THIRD-PARTY-NOTICES.txt
#                                        and INSTALL.txt
#   Ravelline-<version>-win64-setup.exe  the same files in an NSIS installer
#                                        (installer/NSIS.template.in)
# The version is the project's. The module's own records (its property list
# and about text) keep theirs.

find_package(Python3 REQUIRED COMPONENTS Interpreter)
find_program(RAVELLINE_MARKDOWN markdown_py REQUIRED DOC "Python-Markdown's command (Debian: python3-markdown)")
find_program(RAVELLINE_MAKENSIS makensis DOC "NSIS compiler (Debian: nsis)")

if(NOT EXISTS ${RAVELLINE_WIN_DEPS}/share/licenses/.ravelline-complete)
  message(FATAL_ERROR "${RAVELLINE_WIN_DEPS} keeps no licence files of its libraries, which the package's notices "
    "are made from: run scripts/windows-deps again (it adds them without a rebuild)")
endif()

set(RAVELLINE_PACKAGE_DIR ${CMAKE_BINARY_DIR}/package)
set(RAVELLINE_INSTALLER_DIR ${CMAKE_SOURCE_DIR}/installer)

# The linker's map names every archive member and object file linked into the
# module; the notices are made from it, so they follow the link.
set(RAVELLINE_LINK_MAP ${CMAKE_BINARY_DIR}/Ravelline.map)
target_link_options(Ravelline PRIVATE -Wl,-Map=${RAVELLINE_LINK_MAP})

file(GLOB RAVELLINE_NOTICE_NOTES CONFIGURE_DEPENDS ${RAVELLINE_INSTALLER_DIR}/notices/*.txt)
set(RAVELLINE_NOTICES_ARGS --map ${RAVELLINE_LINK_MAP} --deps ${RAVELLINE_WIN_DEPS}
  --table ${RAVELLINE_INSTALLER_DIR}/third-party-components.txt --notes ${RAVELLINE_INSTALLER_DIR}/notices
  --version ${PROJECT_VERSION})
set(RAVELLINE_NOTICES ${RAVELLINE_PACKAGE_DIR}/THIRD-PARTY-NOTICES.txt)
add_custom_command(OUTPUT ${RAVELLINE_NOTICES}
  COMMAND ${Python3_EXECUTABLE} ${RAVELLINE_INSTALLER_DIR}/third_party_notices.py ${RAVELLINE_NOTICES_ARGS}
    --output ${RAVELLINE_NOTICES}
  DEPENDS Ravelline ${RAVELLINE_INSTALLER_DIR}/third_party_notices.py
    ${RAVELLINE_INSTALLER_DIR}/third-party-components.txt ${RAVELLINE_NOTICE_NOTES}
    ${RAVELLINE_WIN_DEPS}/.ravelline-complete ${RAVELLINE_WIN_DEPS}/share/licenses/.ravelline-complete
  COMMENT "Writing THIRD-PARTY-NOTICES.txt from the module's link")

# The user guide as one HTML page; its pictures go beside it in guide/.
set(RAVELLINE_GUIDE_HTML ${RAVELLINE_PACKAGE_DIR}/guide.html)
file(GLOB RAVELLINE_GUIDE_PICTURES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/docs/guide/*.gif)
add_custom_command(OUTPUT ${RAVELLINE_GUIDE_HTML}
  COMMAND ${CMAKE_COMMAND} -DMARKDOWN=${RAVELLINE_MARKDOWN} -DINPUT=${CMAKE_SOURCE_DIR}/docs/guide.md
    -DOUTPUT=${RAVELLINE_GUIDE_HTML} -DVERSION=${PROJECT_VERSION} -P ${RAVELLINE_INSTALLER_DIR}/guide_html.cmake
  DEPENDS ${CMAKE_SOURCE_DIR}/docs/guide.md ${RAVELLINE_INSTALLER_DIR}/guide_html.cmake
  COMMENT "Writing guide.html")

configure_file(${RAVELLINE_INSTALLER_DIR}/INSTALL.txt.in ${RAVELLINE_PACKAGE_DIR}/INSTALL.txt @ONLY NEWLINE_STYLE CRLF)

add_custom_target(package_files ALL DEPENDS ${RAVELLINE_NOTICES} ${RAVELLINE_GUIDE_HTML})

install(TARGETS Ravelline LIBRARY DESTINATION . RUNTIME DESTINATION .)
install(FILES ${RAVELLINE_NOTICES} ${RAVELLINE_GUIDE_HTML} ${RAVELLINE_PACKAGE_DIR}/INSTALL.txt DESTINATION .)
install(FILES ${RAVELLINE_GUIDE_PICTURES} DESTINATION guide)

set(CPACK_PACKAGE_NAME Ravelline)
set(CPACK_PACKAGE_VENDOR "The Ravelline developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Ravelline, a text-stagger effect for the host's effect plug-in interface")
set(RAVELLINE_PACKAGE_NAME Ravelline-${PROJECT_VERSION}-win64)
set(CPACK_PACKAGE_FILE_NAME ${RAVELLINE_PACKAGE_NAME})
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
set(CPACK_GENERATOR ZIP NSIS)
set(CPACK_STRIP_FILES OFF) # the installed module is the built one, byte for byte
# installer/NSIS.template.in replaces CPack's own template.
set(CPACK_MODULE_PATH ${RAVELLINE_INSTALLER_DIR})
if(RAVELLINE_MAKENSIS)
  set(CPACK_NSIS_EXECUTABLE ${RAVELLINE_MAKENSIS})
endif()
# The installer's name says what it is: Ravelline-<version>-win64-setup.exe.
configure_file(${RAVELLINE_INSTALLER_DIR}/cpack_generator_options.cmake.in
  ${CMAKE_BINARY_DIR}/cpack_generator_options.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/cpack_generator_options.cmake)
include(CPack)
