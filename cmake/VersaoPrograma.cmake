# The version record written into every program file of the project: FileVersion (the project's
# four-part version) and Comments (the build date, dd/mm/yyyy), in the string table 040904E4.
# On Linux it is an ELF section ".versioninfo" read back by the platform layer from any file.
string(TIMESTAMP TAVOLIN_DATA_BUILD "%d/%m/%Y")
set(TAVOLIN_VERSAO "${PROJECT_VERSION}")
set(TAVOLIN_VERSAO_FONTE "${CMAKE_BINARY_DIR}/gerado/registro_versao.cpp")
configure_file(${CMAKE_CURRENT_LIST_DIR}/registro_versao.cpp.in ${TAVOLIN_VERSAO_FONTE} @ONLY)

# tavolin_registro_versao(<target>): embeds the record into an executable.
function(tavolin_registro_versao alvo)
  target_sources(${alvo} PRIVATE ${TAVOLIN_VERSAO_FONTE})
endfunction()
