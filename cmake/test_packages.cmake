# A Debian package that the tests or benchmarks need was not found. With VZ_REQUIRE_TEST_PACKAGES
# (./test.sh) configuring stops and names it; otherwise what needs it is left out, so the program
# builds whatever test packages are there.
function(vz_missing_test_package package what)
  if(VZ_REQUIRE_TEST_PACKAGES)
    message(FATAL_ERROR "Not found: the Debian package ${package}, which ${what} need. "
      "Install it: apt-get install ${package}")
  endif()
  message(WARNING "Not found: the Debian package ${package}; ${what} are not built "
    "(apt-get install ${package}, or ./test.sh, which installs it)")
endfunction()
