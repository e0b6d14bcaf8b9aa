# The publisher's Ed25519 public key the program checks every update against.
#
# MIRELO_UPDATE_PUBLIC_KEY names a PEM public key file or holds the base64 of
# the raw 32-byte key. Left empty, a development key pair is made once in the
# build folder (update-signing/), so that the local music service can sign the
# updates it offers (scripts/run.sh, the tests) with the matching private key.
#
# Sets MIRELO_UPDATE_PUBLIC_KEY_BASE64 (the raw key, or the DER body of the PEM
# file) and MIRELO_UPDATE_SIGNING_KEY (the development private key; empty for
# a key given from outside, whose private half this build never sees).
set(MIRELO_UPDATE_PUBLIC_KEY "" CACHE STRING
  "Ed25519 public key updates must be signed with: a PEM file or base64 of the raw key (empty: a development key made in the build folder)")

find_program(MIRELO_OPENSSL_EXECUTABLE openssl REQUIRED)

function(mirelo_pem_body pem out)
  file(STRINGS "${pem}" lines)
  set(body "")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "^-----")
      string(STRIP "${line}" line)
      string(APPEND body "${line}")
    endif()
  endforeach()
  set(${out} "${body}" PARENT_SCOPE)
endfunction()

function(mirelo_check_ed25519_pem pem)
  execute_process(
    COMMAND "${MIRELO_OPENSSL_EXECUTABLE}" pkey -pubin -in "${pem}" -noout -text
    OUTPUT_VARIABLE text ERROR_VARIABLE error RESULT_VARIABLE result)
  if(NOT result EQUAL 0 OR NOT text MATCHES "ED25519 Public-Key")
    message(FATAL_ERROR "${pem} is not an Ed25519 public key in PEM form. ${error}")
  endif()
endfunction()

set(MIRELO_UPDATE_SIGNING_KEY "")
if(MIRELO_UPDATE_PUBLIC_KEY STREQUAL "")
  set(_mirelo_key_dir "${CMAKE_BINARY_DIR}/update-signing")
  set(_mirelo_private_key "${_mirelo_key_dir}/dev-update-key.pem")
  set(_mirelo_public_key "${_mirelo_key_dir}/dev-update-key.pub.pem")
  if(NOT EXISTS "${_mirelo_private_key}" OR NOT EXISTS "${_mirelo_public_key}")
    file(MAKE_DIRECTORY "${_mirelo_key_dir}")
    execute_process(
      COMMAND "${MIRELO_OPENSSL_EXECUTABLE}" genpkey -algorithm ed25519
              -out "${_mirelo_private_key}"
      RESULT_VARIABLE _mirelo_made ERROR_VARIABLE _mirelo_error)
    if(_mirelo_made EQUAL 0)
      execute_process(
        COMMAND "${MIRELO_OPENSSL_EXECUTABLE}" pkey -in "${_mirelo_private_key}" -pubout
                -out "${_mirelo_public_key}"
        RESULT_VARIABLE _mirelo_made ERROR_VARIABLE _mirelo_error)
    endif()
    if(NOT _mirelo_made EQUAL 0)
      file(REMOVE "${_mirelo_private_key}" "${_mirelo_public_key}")
      message(FATAL_ERROR "Cannot make the development update key: ${_mirelo_error}")
    endif()
  endif()
  mirelo_check_ed25519_pem("${_mirelo_public_key}")
  mirelo_pem_body("${_mirelo_public_key}" _mirelo_key)
  set(MIRELO_UPDATE_SIGNING_KEY "${_mirelo_private_key}")
  message(STATUS "Updates are checked against the development key ${_mirelo_public_key}; "
                 "set MIRELO_UPDATE_PUBLIC_KEY to the release key for a release")
elseif(EXISTS "${MIRELO_UPDATE_PUBLIC_KEY}")
  mirelo_check_ed25519_pem("${MIRELO_UPDATE_PUBLIC_KEY}")
  mirelo_pem_body("${MIRELO_UPDATE_PUBLIC_KEY}" _mirelo_key)
else()
  string(LENGTH "${MIRELO_UPDATE_PUBLIC_KEY}" _mirelo_key_length)
  # 32 bytes take 43 base64 characters and one "=".
  if(NOT _mirelo_key_length EQUAL 44 OR NOT MIRELO_UPDATE_PUBLIC_KEY MATCHES "^[A-Za-z0-9+/]+=$")
    message(FATAL_ERROR "MIRELO_UPDATE_PUBLIC_KEY is neither a PEM file nor the base64 of a "
                        "32-byte Ed25519 key: ${MIRELO_UPDATE_PUBLIC_KEY}")
  endif()
  set(_mirelo_key "${MIRELO_UPDATE_PUBLIC_KEY}")
endif()
set(MIRELO_UPDATE_PUBLIC_KEY_BASE64 "${_mirelo_key}")
