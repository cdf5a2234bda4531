# Outside libraries, found once. A subsystem that needs one adds it to its
# VV_LIBS_<folder> list below (folder as under src/, "/" written as "_").
find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Widgets Sql Network Charts)
if(VV_BUILD_TESTS)
    find_package(Qt6 6.4 REQUIRED COMPONENTS Test)
endif()
find_package(PkgConfig REQUIRED)

set(VV_LIBS_common)

# The system keychain for stored passwords (SecretStore); without a running
# keychain service the secrets go to a file readable by the user alone.
find_package(Qt6Keychain REQUIRED)
list(APPEND VV_LIBS_common Qt6Keychain::Qt6Keychain)
if(WIN32)
    # The registry back end of RegistryAPI.
    list(APPEND VV_LIBS_common advapi32)
endif()

# The running version, as the settings stamp and the start banner show it.
add_compile_definitions(VV_VERSION_MAJOR=${PROJECT_VERSION_MAJOR}
                        VV_VERSION_MINOR=${PROJECT_VERSION_MINOR}
                        VV_VERSION_PATCH=${PROJECT_VERSION_PATCH})

# The catalog registers its collation through SQLite's own API (the same
# library Qt's SQLite driver uses). Outside databases, the catalog's Access
# files among them, are read through our ODBC driver on unixODBC.
pkg_check_modules(SQLITE3 REQUIRED IMPORTED_TARGET sqlite3)
pkg_check_modules(ODBC REQUIRED IMPORTED_TARGET odbc)
set(VV_LIBS_datastore PkgConfig::SQLITE3)
set(VV_LIBS_platform_odbc PkgConfig::ODBC)

# The shell guards Qt's accessibility adaptor on the accessibility bus.
find_package(Qt6 6.4 REQUIRED COMPONENTS DBus)
set(VV_LIBS_shell Qt6::DBus)

# The POP3 stand-in's message object parses mail with GMime. Its flags
# (large-file defines) stay in that library.
pkg_check_modules(GMIME REQUIRED IMPORTED_TARGET gmime-3.0)
set(VV_PRIVATE_LIBS_platform_pop3 PkgConfig::GMIME)
# The Outlook stand-in reads its mail items with GMime too.
set(VV_PRIVATE_LIBS_platform_outlook PkgConfig::GMIME)

# The HTML editing control is a web view on an editable page. Its users see
# only our own header, so the web engine stays private to its library.
find_package(Qt6 6.4 REQUIRED COMPONENTS WebEngineWidgets WebChannel)
set(VV_PRIVATE_LIBS_platform_htmledit Qt6::WebEngineWidgets Qt6::WebChannel)

# The spelling check, with the dictionaries the system has installed.
pkg_check_modules(HUNSPELL REQUIRED IMPORTED_TARGET hunspell)
set(VV_PRIVATE_LIBS_platform_spell PkgConfig::HUNSPELL)

# The log viewers chart a job's sent, unsent and skipped addresses.
set(VV_LIBS_logs Qt6::Charts)

# Workbooks are read from their files: .xlsx with libzip and pugixml, .xls
# with FreeXL. Their users see only the reader's own headers.
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
pkg_check_modules(PUGIXML REQUIRED IMPORTED_TARGET pugixml)
pkg_check_modules(FREEXL REQUIRED IMPORTED_TARGET freexl)
set(VV_PRIVATE_LIBS_platform_excel PkgConfig::LIBZIP PkgConfig::PUGIXML PkgConfig::FREEXL)

# The list wizard's XML import parses documents with pugixml too.
list(APPEND VV_PRIVATE_LIBS_lists PkgConfig::PUGIXML)

# The web browser control shows pages in a web view; like the editing control
# it keeps the web engine to itself.
set(VV_PRIVATE_LIBS_platform_browser Qt6::WebEngineWidgets)

# The mail-exchanger lookup of the address validator asks name servers
# through the system's resolver library (a server and port of our choosing).
set(VV_PRIVATE_LIBS_platform_dns resolv)
