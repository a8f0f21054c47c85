# The Debian package as a new workstation gets it: built with cpack from this build, unpacked into
# a scratch folder (nothing touches the system), its files, its dependencies and its programs run.
#   cmake -DCPACK=... -DBUILD=<build folder> -DSAIDA=<scratch folder> -DVERSAO=<x.y.z.w> -P TestePacote.cmake
function(falha)
  message(FATAL_ERROR "TestePacote: ${ARGN}")
endfunction()

function(roda saida)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    falha("${ARGN} failed (${rc}):\n${out}\n${err}")
  endif()
  set(${saida} "${out}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE "${SAIDA}")
file(MAKE_DIRECTORY "${SAIDA}")
roda(ignorada ${CPACK} -G DEB -B "${SAIDA}" --config "${BUILD}/CPackConfig.cmake")
file(GLOB pacotes "${SAIDA}/tavolin_*.deb")
list(LENGTH pacotes n)
if(NOT n EQUAL 1)
  falha("expected one tavolin_*.deb in ${SAIDA}, found: ${pacotes}")
endif()

# The control record: name, maintainer and the libraries the programs really need.
roda(controle dpkg-deb -f "${pacotes}" Package Version Maintainer Depends)
message("${controle}")
foreach(esperado
    "Package: tavolin"
    "Version: ${VERSAO}"
    "Maintainer: [^\n]*<[^\n]+@[^\n]+>"
    "Depends:[^\n]*libqt6widgets6"
    "Depends:[^\n]*libqt6printsupport6"
    "Depends:[^\n]*libfbclient2"
    "Depends:[^\n]*libsodium23"
    "Depends:[^\n]*libcurl4"
    "Depends:[^\n]*libarchive13"
    "Depends:[^\n]*libqt6sql6-ibase"
    "Depends:[^\n]*firebird3.0-server-core"
    "Depends:[^\n]*qt6-translations-l10n")
  if(NOT controle MATCHES "${esperado}")
    falha("the control record lacks ${esperado}")
  endif()
endforeach()

set(raiz "${SAIDA}/raiz")
roda(ignorada dpkg-deb -x "${pacotes}" "${raiz}")
foreach(arquivo
    usr/bin/tavolin
    usr/bin/tavolin-criabanco
    usr/bin/nerix-estoque
    usr/bin/tavolin-demo
    usr/lib/tavolin/bin/tavolin
    usr/lib/tavolin/bin/tavolin-transferencia.so
    usr/lib/tavolin/bin/tavolin.instalado
    usr/lib/tavolin/DLLs/libNerixGeral.so
    usr/share/applications/tavolin.desktop
    usr/share/icons/hicolor/scalable/apps/tavolin.svg)
  if(NOT EXISTS "${raiz}/${arquivo}")
    falha("the package lacks /${arquivo}")
  endif()
endforeach()
if(NOT IS_SYMLINK "${raiz}/usr/bin/tavolin")
  falha("/usr/bin/tavolin is not a link to the program")
endif()

file(READ "${raiz}/usr/share/applications/tavolin.desktop" entrada)
foreach(esperado "\nType=Application" "\nName=Tavolin" "\nComment=[^\n]+" "\nExec=tavolin" "\nIcon=tavolin" "\nCategories=Office;")
  if(NOT entrada MATCHES "${esperado}")
    falha("the desktop entry lacks ${esperado}")
  endif()
endforeach()
file(READ "${raiz}/usr/share/icons/hicolor/scalable/apps/tavolin.svg" icone)
if(NOT icone MATCHES "<svg")
  falha("the icon is not an SVG picture")
endif()

# The installed program answers through the command's link, before any window.
roda(versao env -u DISPLAY -u WAYLAND_DISPLAY "${raiz}/usr/bin/tavolin" --version)
if(NOT versao MATCHES "^${VERSAO} - [0-9][0-9]/[0-9][0-9]/[0-9][0-9][0-9][0-9]")
  falha("tavolin --version printed: ${versao}")
endif()

# The installed stock tool and library: a stock loaded and reported.
set(dlls "${SAIDA}/DLLs")
file(MAKE_DIRECTORY "${dlls}")
roda(ignorada "${raiz}/usr/bin/nerix-estoque" --ini "${dlls}/NerixGeral.ini" carrega TSTE00001-TSTE00005)
roda(resumo "${raiz}/usr/bin/nerix-estoque" --ini "${dlls}/NerixGeral.ini" resumo)
if(NOT resumo MATCHES "livre: 5\n" OR NOT resumo MATCHES "total: 5\n")
  falha("nerix-estoque resumo printed: ${resumo}")
endif()
roda(simbolos nm -D --defined-only "${raiz}/usr/lib/tavolin/DLLs/libNerixGeral.so")
foreach(entrada GerarSelo ConfirmarSelo CancelarSelo FinalizaDLL)
  if(NOT simbolos MATCHES "${entrada}")
    falha("the installed library lacks ${entrada}")
  endif()
endforeach()
message("TestePacote: ${pacotes} checked")
