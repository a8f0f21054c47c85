#pragma once
// The work of each fuzzing target on one input. False when a rule that must always hold was
// broken; a crash or a sanitizer report is a fault too.
#include <cstddef>
#include <cstdint>

// The settings reader: any bytes are read without harm; a file it understands is written back
// byte for byte, and values set in it read back as set.
bool FuzzArquivoIni(const uint8_t *dados, size_t tamanho);

// The version record reader on any ELF-like bytes.
bool FuzzRegistroVersao(const uint8_t *dados, size_t tamanho);

// The update archive's unpacking on any bytes: nothing ever lands beside the destination folder,
// the folder exists only when the unpacking worked, and it holds only files and folders.
bool FuzzDesempacota(const uint8_t *dados, size_t tamanho);
