# Writes a C++ source holding a text file's bytes as one zero-terminated
# array, so that the program carries the file with it.
#   cmake -DINPUT=file -DOUTPUT=file.cpp -DSYMBOL=Name -P embed_text.cmake
file(READ "${INPUT}" hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
file(WRITE "${OUTPUT}.tmp"
  "// Generated from ${INPUT}; do not edit.\n"
  "extern const char ${SYMBOL}[];\n"
  "const char ${SYMBOL}[] = {${bytes} 0};\n")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
