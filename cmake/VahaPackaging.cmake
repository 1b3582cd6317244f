# The Debian package that installs a workstation: `cpack -G DEB` in a build tree makes
# vahaplx_<version>_amd64.deb (vahaplx_<version>-<build counter>_amd64.deb for a counted
# build), its library dependencies worked out by dpkg-shlibdeps. See docs/install.md.
#
#   /opt/vahaplx/program/vahaPLX          the program; its directory is the program directory
#   /usr/share/vahaplx/files/fr3/         the delivery-note template, put into the program
#   /usr/share/vahaplx/placefiles.sh      directory by postinst with the installer's rules
#   /usr/bin/vahaplx                      a link to the program
#   /usr/share/applications, icons        the menu entry and its icon
#   /usr/share/doc/vahaplx                README.md and docs/
#   /usr/bin/vahaplx-setup-database       prepares the site's database server (tools/setup-database)
#   /usr/share/vahaplx/sql/               its reference schema and migration scripts
#   /usr/bin/vahaplx-import               partners and commodities from CSV files (src/import)
#   /usr/share/vahaplx/examples/          an example file of each
#   /usr/lib/vahaplx/inspector/vahaPLX    the inspector's copy of the program, where only root
#   /usr/bin/vahaplx-verify               writes, and the command that runs its --verify
#   /usr/lib/vahaplx/vahaplx-svedek       the head witness (tools/witness), run as its own user
#   /lib/systemd/system/vahaplx-svedek.*  by its timer every 5 minutes
#   /usr/share/vahaplx/svedek.cnf         its option file's example, copied by postinst to
#                                         /etc/vahaplx/svedek.cnf when that is missing
set(VAHA_PACKAGE_MAINTAINER "vahaPLX <vahaplx@example.org>" CACHE STRING
    "Maintainer field of the Debian package")

set(_vaha_program_dir opt/vahaplx/program)
install(TARGETS vahaPLX RUNTIME DESTINATION ${_vaha_program_dir})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/fr3/ DESTINATION usr/share/vahaplx/files/fr3)
install(FILES ${PROJECT_SOURCE_DIR}/tools/installer/placefiles.sh DESTINATION usr/share/vahaplx)
file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/packaging)
file(CREATE_LINK /${_vaha_program_dir}/vahaPLX ${PROJECT_BINARY_DIR}/packaging/vahaplx SYMBOLIC)
install(FILES ${PROJECT_BINARY_DIR}/packaging/vahaplx DESTINATION usr/bin)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/vahaplx.desktop DESTINATION usr/share/applications)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/vahaplx.svg
        DESTINATION usr/share/icons/hicolor/scalable/apps)
# vahaplx-64.png is vahaplx.svg drawn at 64 x 64 (rsvg-convert -w 64 -h 64).
install(FILES ${PROJECT_SOURCE_DIR}/packaging/vahaplx-64.png
        DESTINATION usr/share/icons/hicolor/64x64/apps RENAME vahaplx.png)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION usr/share/doc/vahaplx)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION usr/share/doc/vahaplx/docs)

# The database server's preparation: the command and what it loads (docs/install.md).
install(PROGRAMS ${PROJECT_SOURCE_DIR}/tools/setup-database DESTINATION usr/bin
        RENAME vahaplx-setup-database)
install(FILES ${PROJECT_SOURCE_DIR}/sql/schema.sql ${PROJECT_SOURCE_DIR}/sql/register-server.sql
        DESTINATION usr/share/vahaplx/sql)
file(GLOB _vaha_migrations CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/sql/migrate-*.sql)
install(FILES ${_vaha_migrations} DESTINATION usr/share/vahaplx/sql)
# A new site's partners and commodities (docs/install.md).
install(TARGETS vahaplx-import RUNTIME DESTINATION usr/bin)
install(FILES ${PROJECT_SOURCE_DIR}/sql/examples/partneri.csv
              ${PROJECT_SOURCE_DIR}/sql/examples/komodity.csv
        DESTINATION usr/share/vahaplx/examples)

# The witnesses an operator cannot reach (docs/register.md): the program directory is the
# group's and self-update replaces the program there, so the inspector runs a copy that only
# root writes; and the register's head goes to a file that only the witness's own user writes.
install(TARGETS vahaPLX RUNTIME DESTINATION usr/lib/vahaplx/inspector)
install(PROGRAMS ${PROJECT_SOURCE_DIR}/packaging/vahaplx-verify DESTINATION usr/bin)
install(PROGRAMS ${PROJECT_SOURCE_DIR}/tools/witness DESTINATION usr/lib/vahaplx
        RENAME vahaplx-svedek)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/vahaplx-svedek.service
              ${PROJECT_SOURCE_DIR}/packaging/vahaplx-svedek.timer
        DESTINATION lib/systemd/system)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/svedek.cnf DESTINATION usr/share/vahaplx)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vahaplx)
set(CPACK_PACKAGE_VENDOR vahaPLX)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "weighbridge office: weighing tickets and delivery notes")
set(CPACK_PACKAGE_DESCRIPTION
    "vahaPLX records the weighing tickets of a grain purchase site in a shared MariaDB/MySQL\n\
database, takes the weights from the scale program, prints the delivery notes and updates\n\
itself from the site's update server (signed updates).")
set(CPACK_PACKAGING_INSTALL_PREFIX /)
set(CPACK_STRIP_FILES TRUE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# qt6-translations-l10n: the Czech texts of Qt's own dialogs (buttons, file and print dialogs).
# libqt6charts6: the overview's chart is a module the program carries in itself and loads at
# first use, so the libraries it needs are not among those the program itself links.
# mariadb-client-core: the client that the head witness and vahaplx-setup-database run.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "adduser, fonts-dejavu-core | fonts-liberation2, qt6-translations-l10n, libqt6charts6 (>= 6.4), \
mariadb-client-core | default-mysql-client-core")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${VAHA_PACKAGE_MAINTAINER})
# postrm: remove keeps the site's files and says so; purge removes what the package made and
# the group (a postrm also keeps the package known to dpkg after remove, so purge finds it).
# prerm stops the witness's timer.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/packaging/postinst
    ${PROJECT_SOURCE_DIR}/packaging/prerm ${PROJECT_SOURCE_DIR}/packaging/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
if(VAHA_BUILD_COUNTER GREATER 0)
    set(CPACK_DEBIAN_PACKAGE_RELEASE ${VAHA_BUILD_COUNTER})
endif()

# A site's package never trusts the development key, whose secret key is in the repository:
# cpack refuses a build that does (cmake/VahaPackageKeyCheck.cmake) unless the build allows it
# with -DVAHA_ALLOW_DEVELOPMENT_KEY=ON (the package test, a demo).
option(VAHA_ALLOW_DEVELOPMENT_KEY "Let cpack package a build that trusts the development key" OFF)
set(CPACK_VAHA_TRUSTS_DEVELOPMENT_KEY ${VAHA_TRUSTS_DEVELOPMENT_KEY})
set(CPACK_VAHA_ALLOW_DEVELOPMENT_KEY ${VAHA_ALLOW_DEVELOPMENT_KEY})
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/VahaPackageKeyCheck.cmake)

include(CPack)
