# The version record written into every program file of the project: FileVersion (the project's
# four-part version) and Comments (the build date, dd/mm/yyyy), in the string table 040904E4.
# On Linux it is an ELF section ".versioninfo" read back by the platform layer from any file; on
# Windows a VERSIONINFO resource.
#
# Run as a script (-P) at every build it rewrites the generated sources with today's date; a file
# only changes, and the programs only relink, when the date or the version changes.
if(CMAKE_SCRIPT_MODE_FILE)
  string(TIMESTAMP TAVOLIN_DATA_BUILD "%d/%m/%Y")
  set(TAVOLIN_VERSAO "${VERSAO}")
  string(REPLACE "." "," TAVOLIN_VERSAO_VIRGULAS "${VERSAO}")
  configure_file(${MODELO} ${SAIDA} @ONLY)
  return()
endif()

set(TAVOLIN_VERSAO "${PROJECT_VERSION}")
string(REPLACE "." "," TAVOLIN_VERSAO_VIRGULAS "${PROJECT_VERSION}")
if(WIN32)
  set(TAVOLIN_VERSAO_FONTE "${CMAKE_BINARY_DIR}/gerado/registro_versao.rc")
  set(TAVOLIN_VERSAO_MODELO "${CMAKE_CURRENT_LIST_DIR}/registro_versao.rc.in")
else()
  set(TAVOLIN_VERSAO_FONTE "${CMAKE_BINARY_DIR}/gerado/registro_versao.cpp")
  set(TAVOLIN_VERSAO_MODELO "${CMAKE_CURRENT_LIST_DIR}/registro_versao.cpp.in")
endif()
# Written once now so that the file exists when the targets are generated.
string(TIMESTAMP TAVOLIN_DATA_BUILD "%d/%m/%Y")
configure_file(${TAVOLIN_VERSAO_MODELO} ${TAVOLIN_VERSAO_FONTE} @ONLY)
add_custom_target(tavolin_versao_gerada
  COMMAND ${CMAKE_COMMAND} -DVERSAO=${TAVOLIN_VERSAO} -DMODELO=${TAVOLIN_VERSAO_MODELO}
          -DSAIDA=${TAVOLIN_VERSAO_FONTE} -P ${CMAKE_CURRENT_LIST_FILE}
  BYPRODUCTS ${TAVOLIN_VERSAO_FONTE}
  VERBATIM)

# tavolin_registro_versao(<target>): embeds the record into an executable.
function(tavolin_registro_versao alvo)
  target_sources(${alvo} PRIVATE ${TAVOLIN_VERSAO_FONTE})
  add_dependencies(${alvo} tavolin_versao_gerada)
endfunction()
