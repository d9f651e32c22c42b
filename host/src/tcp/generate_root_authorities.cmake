# Writes a C++ source holding every certificate of BUNDLE as a PEM string.
# cmake -DBUNDLE=<ca-certificates.crt> -DOUTPUT=<file.cpp> -P this-file
file(READ "${BUNDLE}" bundle)
string(REGEX MATCHALL "-----BEGIN CERTIFICATE-----[^-]+-----END CERTIFICATE-----" certificates
       "${bundle}")
list(LENGTH certificates count)
if(count EQUAL 0)
  message(FATAL_ERROR "no certificates in ${BUNDLE}")
endif()
set(body "")
foreach(certificate IN LISTS certificates)
  string(APPEND body "    R\"pem(${certificate}\n)pem\",\n")
endforeach()
file(WRITE "${OUTPUT}.tmp"
     "// Generated from ${BUNDLE} at build time; do not edit.\n"
     "#include \"tcp/root_authorities.h\"\n\n"
     "#include <array>\n\n"
     "namespace corvanta::tcp {\n\n"
     "namespace {\n"
     "constexpr std::array<std::string_view, ${count}> kRoots = {\n${body}};\n"
     "}  // namespace\n\n"
     "std::span<const std::string_view> compiledRootAuthorities() { return kRoots; }\n\n"
     "}  // namespace corvanta::tcp\n")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
