#!/usr/bin/env bash
# Builds and runs every test: the optimised build, then the same tests under
# AddressSanitizer and UndefinedBehaviorSanitizer, with a short fuzz run of
# the filter parser in between. Warnings are errors here.
#
# Each test phase runs with TMPDIR pointed at build/<kind>/tmp, emptied
# first: every test makes its scratch folder there and removes it, so the
# phase fails when anything is left in it afterwards.
#
# Left out of the sanitizer phase (tests/report, bench/report and the top
# CMakeLists.txt leave them out of that build), and why:
#   report.libreoffice  only reads the RTF, XLS and XLSX files the engine
#                       printed back with LibreOffice, an outside program;
#                       the same files are printed and read back with the
#                       test readers by report_engine_tests in both phases.
#   report_bench.s      a benchmark of the optimised build; its figures are
#                       checked in both phases by report_bench.floor.
#   include_walls,      Python checks of the source tree's includes and of
#   include_walls_check that check itself: they run no program of the build,
#                       so a second run finds what the first found.
#   runner.same_rule, runner.same_words, runner.wording, runner.column_rules,
#   runner.refused_alike, runner.check_names, runner.stored_values,
#   runner.check_more, runner.master_faults, runner.rate_faults,
#   runner.fiscal_faults, runner.check_walk, runner.filter_rules,
#   runner.run_words, runner.console_faults
#                       end-to-end suites whose subject is the words the
#                       console, runklv and klvadmin check say for one value
#                       or record: each rule they reach is run under the
#                       sanitizers by its own program's tests (qxrowd_tests
#                       and design_tests for rows and formulas, qxcold_tests
#                       and qxgen_amounts_tests for column lines, host_api_tests
#                       for the e-mail, file name and folder rules and the
#                       escaped values, host_services_tests for the fiscal
#                       calendar, the master records and the company
#                       profile, host_db_tests for filters and stored values,
#                       qxopt_tests and qxrept_tests for the options and the
#                       layout file, runner_tests for a layout's margins,
#                       template_tests for filters and fetches, qxichk_tests
#                       for the check's walk), and the values that do not
#                       fit their fields are read end to end by
#                       runner.text_fit in both phases.
#   runner.concurrency, runner.delivery, runner.run_records,
#   runner.runklv_folder, runner.runklv_mail, runner.runklv_reports,
#   runner.two_writers, runner.setup_kills, runner.admin_faults,
#   runner.account_category, runner.password_cost, runner.readme,
#   company_file.full_disk, scripts.main_command
#                       end-to-end suites of what lies between processes and
#                       files, or of words alone: locks and their waits,
#                       delivery into a folder others write in, runs left
#                       behind, mail, a set's reports, two writers, kills at
#                       every step, klvadmin's secret, activation and layout
#                       words, a group's category, the hash cost, the
#                       README's commands, writes that meet a full disk, the
#                       main command's scripts as a plain user meets them;
#                       the code each reaches is run under the sanitizers by
#                       its own program's tests (host_db_tests for locks,
#                       waits and a full disk, runner_tests for delivery, its
#                       recovery and mail, host_session_tests for users and
#                       the hash cost, qxinit_tests, qxamf_tests and
#                       report_tests for activation, the category and
#                       layouts), and runklv runs end to end under them in
#                       runner.runklv_process, runner.mail, runner.own_ledger
#                       and runner.printed_sections.
#   runner.printed_pages, end-to-end suites of the pages and texts of printed
#   runner.cell_text    files read back (the paper of every PAGESIZE, every
#                       predefined report by company, texts each format
#                       reserves): the code they reach is run under the
#                       sanitizers by runner.printed_sections (runs of
#                       several sections in every format, by klvadmin print
#                       and runklv) and report_tests (the pagination, the
#                       marked-up texts, the RTF's escapes).
set -euo pipefail
cd "$(dirname "$0")/.."
# The build's packages and what the tests read their results with
# (TEST_PACKAGES of scripts/setup.sh).
bash scripts/setup.sh --tests
jobs=$(nproc)

# run_tests KIND [VAR=VALUE...] [-- CTEST-ARGS...]: ctest in build/KIND with
# the settings given and TMPDIR in the build tree, then the check that the
# tests left nothing there.
run_tests() {
  local kind=$1
  shift
  local settings=()
  while (($#)) && [ "$1" != "--" ]; do settings+=("$1"); shift; done
  shift || true
  local tmp="$PWD/build/$kind/tmp"
  rm -rf "$tmp"
  mkdir -p "$tmp"
  (cd "build/$kind" && env "${settings[@]}" TMPDIR="$tmp" ctest "$@")
  local left
  left=$(cd "$tmp" && ls -A)
  if [ -n "$left" ]; then
    echo "test: the $kind tests left in $tmp:" $left >&2
    exit 1
  fi
}

# The sources keep the house style (.clang-format).
bash scripts/format.sh --check

bash scripts/build.sh release -DKLV_WERROR=ON
run_tests release -- -j"$jobs" --output-on-failure --timeout 600

# The filter parser under libFuzzer, briefly, from its fixed seed corpus.
bash scripts/fuzz.sh 30

bash scripts/build.sh sanitize -DKLV_WERROR=ON
# Leak detection stays on; the suppressions name third-party libraries only
# (fontconfig keeps its caches until the process ends). Their use is not
# printed: tests compare what the programs write to standard error.
run_tests sanitize ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 \
  LSAN_OPTIONS=suppressions="$PWD/scripts/lsan.supp":print_suppressions=0 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  -- -j"$jobs" --output-on-failure --timeout 900
