# Private HylaFAX servers for the tests that need one, started and ended by ctest (the fixture
# "hylafax"): one that lets anyone on this machine in, one that asks a password. Each keeps its
# spool, port and (for the second) passwords under FAXBRIDGE_HYLAFAX_DIR:
#   open/spool, open/port, password/spool, password/port, password/user, password/password,
#   password/admin
# A test that needs them: FIXTURES_REQUIRED hylafax and ${FAXBRIDGE_HYLAFAX_ENVIRONMENT}.
find_program(FAXBRIDGE_HFAXD hfaxd PATHS /usr/sbin)
set(hylafax_dir "${CMAKE_BINARY_DIR}/hylafax-servers")
set(hylafax_script "${PROJECT_SOURCE_DIR}/scripts/hylafax-server.sh")
# The folder as the test programs see it: under Wine, drive Z: is the Linux root.
set(hylafax_dir_seen "${hylafax_dir}")
if(WIN32 AND CMAKE_CROSSCOMPILING)
  string(PREPEND hylafax_dir_seen "Z:")
endif()
set(FAXBRIDGE_HYLAFAX_ENVIRONMENT "FAXBRIDGE_HYLAFAX_DIR=${hylafax_dir_seen}")

if(FAXBRIDGE_HFAXD)
  add_test(NAME hylafax_server_open_start
    COMMAND bash ${hylafax_script} start ${hylafax_dir}/open/spool ${hylafax_dir}/open/port)
  add_test(NAME hylafax_server_password_start
    COMMAND bash ${hylafax_script} start ${hylafax_dir}/password/spool
      ${hylafax_dir}/password/port password faxuser)
  add_test(NAME hylafax_server_open_stop
    COMMAND bash ${hylafax_script} stop ${hylafax_dir}/open/spool)
  add_test(NAME hylafax_server_password_stop
    COMMAND bash ${hylafax_script} stop ${hylafax_dir}/password/spool)
  set_tests_properties(hylafax_server_open_start hylafax_server_password_start
    PROPERTIES FIXTURES_SETUP hylafax)
  set_tests_properties(hylafax_server_open_stop hylafax_server_password_stop
    PROPERTIES FIXTURES_CLEANUP hylafax)
  set(FAXBRIDGE_HYLAFAX_SERVER ON)
else()
  message(STATUS "hfaxd not found: the tests against a HylaFAX server are left out "
                 "(scripts/setup.sh installs it)")
  set(FAXBRIDGE_HYLAFAX_SERVER OFF)
endif()
