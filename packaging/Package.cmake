# The Debian package, built by CPack from the install rules: cpack -G DEB in the build folder.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME control-grua)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${CONSOLE_PACKAGE_MAINTAINER})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "operator console for an excavator crane model on the parallel port")
# The summary above is the first line; this is the rest.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "The console drives an excavator crane model through eight relays on the
data lines of the parallel port at 0x378: one button for each motion of the
traction, the arm and the claw, stop buttons and a lamp for each motion.
A simulated relay board lets it run on a PC without the machine.
It writes the all-off byte when it starts, when its window closes, on its
exit button, when the system asks it to end and when it crashes; a udev rule
writes it once when the kernel detects the port. Nothing switches the relays
off when the console is killed with SIGKILL, hangs, or the PC loses power:
the machine needs its own hard-wired emergency stop.
A wiring check walks the eight data lines one relay at a time and tells
which line reaches which relay.

Consola de mando de una grúa excavadora de modelo: mueve la tracción, el
brazo y la garra con ocho relés conectados a las líneas de datos del puerto
paralelo en 0x378. Incluye un simulador de la placa de relés para usarla
sin la máquina. Apaga los relés al abrirse, al cerrar su ventana, con su
botón Salir, cuando el sistema le pide terminar y cuando falla; una regla de
udev los apaga una vez cuando el núcleo detecta el puerto. Nada los apaga si
se finaliza la consola con SIGKILL, si se cuelga o si el PC se queda sin
corriente: la máquina necesita su propia parada de emergencia cableada.
La prueba de cableado activa las ocho líneas de datos una a una y dice a
qué relé llega cada una.")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${CONSOLE_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the programs link come from dpkg-shlibdeps. What they load at run time is named
# here: Qt's X11 platform plugin, Qt's Spanish texts (the message box's "Aceptar"), the font the
# window is drawn for, and the simulated board's preload library (in umockdev).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, qt6-translations-l10n, fonts-liberation2, umockdev")

# Staged with DESTDIR under the package's own prefix, so that files naming installed paths name
# /usr and not the staging folder.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
