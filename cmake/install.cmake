# `cmake --install` lays the game out the way desktop systems expect under the prefix:
#   bin/marchlands                                    the program
#   share/marchlands/                                 its data (maps, art, values)
#   share/marchlands/audio/                           the synthesised clips (built into <build>/audio)
#   share/applications/marchlands.desktop             the menu entry
#   share/icons/hicolor/scalable/apps/marchlands.svg  the icon
# The installed program finds its data from its own location (see frontend::AssetsFolder), so the
# whole prefix can be moved; the save lives in the user's preference folder, never under the prefix.
include(GNUInstallDirs)

set(ML_INSTALL_DATA "${CMAKE_INSTALL_DATADIR}/marchlands")
# From the program's folder to the data, as the program resolves it at run time.
file(RELATIVE_PATH ML_INSTALLED_DATA_FROM_BIN "/prefix/${CMAKE_INSTALL_BINDIR}" "/prefix/${ML_INSTALL_DATA}")
if(TARGET ml_game)
  get_target_property(_ml_game_type ml_game TYPE)
  if(NOT _ml_game_type STREQUAL "INTERFACE_LIBRARY")
    target_compile_definitions(ml_game PRIVATE ML_INSTALLED_DATA_FROM_BIN="${ML_INSTALLED_DATA_FROM_BIN}")
  endif()
endif()

if(TARGET marchlands)
  install(TARGETS marchlands RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(DIRECTORY ${ML_DATA_DIR}/ DESTINATION ${ML_INSTALL_DATA}
          PATTERN "README.md" EXCLUDE)
  install(DIRECTORY ${ML_AUDIO_DIR}/ DESTINATION ${ML_INSTALL_DATA}/audio)
  install(FILES ${CMAKE_SOURCE_DIR}/dist/marchlands.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${CMAKE_SOURCE_DIR}/dist/marchlands.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
endif()
