# What `cmake --install` puts where a Linux desktop finds it: the program, its desktop entry and
# its icon in the hicolor theme (a PNG for each usual size and the scalable SVG).
include(GNUInstallDirs)

install(TARGETS pixmarko RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

foreach(size ${PIXMARKO_ICON_SIZES})
  install(FILES data/icons/pixmarko-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME pixmarko.png)
endforeach()
install(FILES data/icons/pixmarko.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# The launcher names the program by its full installed path, so it starts also where the
# prefix's bin folder is not on the PATH.
set(PIXMARKO_DESKTOP_OUTPUT ${PROJECT_BINARY_DIR}/install/pixmarko.desktop)
install(CODE "
  set(PIXMARKO_DESKTOP_TEMPLATE \"${PROJECT_SOURCE_DIR}/data/pixmarko.desktop.in\")
  set(PIXMARKO_DESKTOP_OUTPUT \"${PIXMARKO_DESKTOP_OUTPUT}\")
  set(PIXMARKO_BINDIR \"${CMAKE_INSTALL_BINDIR}\")
")
install(SCRIPT data/DesktopEntry.cmake)
install(FILES ${PIXMARKO_DESKTOP_OUTPUT} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
