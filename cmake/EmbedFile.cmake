# Writes one packaged resource as a C++ source that registers itself at start-up.
file(READ ${IN} hex HEX)
string(LENGTH "${hex}" hexlen)
math(EXPR size "${hexlen} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
file(WRITE ${OUT} "#include \"platform/resources.h\"\n"
  "namespace {\n"
  "const unsigned char data[] = {${bytes} 0};\n"
  "const platform::ResourceRegistration reg(\"${NAME}\", data, ${size});\n"
  "}\n")
