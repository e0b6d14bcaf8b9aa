# Compile options of every target built from the project's own sources.
# Sanitizer builds instrument these only: the C++ that Qt's QML compiler
# generates for the pages is left as it is, which keeps those builds quick.
option(MIRELO_WERROR "Treat the compiler's warnings as errors" OFF)
function(mirelo_set_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wshadow -Wold-style-cast)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    # Qt's logging macros are meant to be called without their variadic part.
    target_compile_options(${target} PRIVATE -Wno-gnu-zero-variadic-macro-arguments)
  endif()
  if(MIRELO_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  # Byte arrays and URLs are never turned into text or addresses behind the
  # reader's back, and string concatenation builds each result once.
  target_compile_definitions(${target} PRIVATE
    QT_NO_CAST_FROM_BYTEARRAY QT_NO_URL_CAST_FROM_STRING QT_USE_QSTRINGBUILDER)
  if(MIRELO_SANITIZE)
    # -O1 and line tables only: quicker to build, still exact stack traces.
    target_compile_options(${target} PRIVATE
      -fsanitize=address,undefined -fno-sanitize-recover=undefined
      -fno-omit-frame-pointer -O1 -g1)
  endif()
endfunction()
