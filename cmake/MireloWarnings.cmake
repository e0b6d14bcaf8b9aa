# Compile options of every target built from the project's own sources.
# Sanitizer builds instrument these only: the C++ that Qt's QML compiler
# generates for the pages is left as it is, which keeps those builds quick.
function(mirelo_set_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wshadow -Wold-style-cast)
  if(MIRELO_SANITIZE)
    # -O1 and line tables only: quicker to build, still exact stack traces.
    target_compile_options(${target} PRIVATE
      -fsanitize=address,undefined -fno-sanitize-recover=undefined
      -fno-omit-frame-pointer -O1 -g1)
  endif()
endfunction()
