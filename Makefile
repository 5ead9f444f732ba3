# Cantorel: set-up, build and test in two commands.
#   make run    installs what is missing, builds the release configuration and runs the example
#   make test   installs what is missing, builds the checked configuration and runs every test
#   make test-release  builds the tests in the release configuration (optimised, no sanitizers, as
#               users build) beside `make run`'s programs, on the same objects, and runs every test
#   make bench  builds the release configuration and runs the benchmarks and bench/measure-hosts.sh
#   make tsan   builds the concurrency tests with ThreadSanitizer and runs them
#   make fuzz-build  builds the fuzz harnesses with clang (CI does, so that both compilers build)
#   make measure  renders the pitch measurement set through bayrender and reports how close the
#               output lies to its notes (installs espeak-ng, aubio-tools and sox for it alone)

# python3: the tests of the rules bench/readme-figures.sh compares the documents' figures by.
PACKAGES := cmake ninja-build g++ pkg-config locales \
            libboost-dev libssl-dev libfftw3-dev libcairo2-dev libpng-dev libfreetype-dev \
            fonts-liberation fonts-dejavu-core libsndfile1-dev \
            googletest libgtest-dev libgmock-dev libbenchmark-dev python3

# Only `make measure` needs these: speech to measure, an independent pitch tracker, resampling.
MEASURE_PACKAGES := espeak-ng aubio-tools sox python3
# The interpreter those packages serve (aubio's module is Debian's): not whichever python3 comes
# first on the path.
MEASURE_PYTHON := /usr/bin/python3

# Only `make fuzz` and `make fuzz-build` need these: clang and its libFuzzer runtime.
FUZZ_PACKAGES := clang libclang-rt-14-dev
# Only `make bench` needs these: bench/measure-hosts.sh times whole processes with them.
BENCH_PACKAGES := python3 time

CHECK_DIR   := build/check
FUZZ_DIR    := build/fuzz
# Seconds each fuzz harness runs, and how many run at once.
FUZZ_SECONDS  ?= 60
FUZZ_PARALLEL ?= 2
RELEASE_DIR := build/release
TSAN_DIR    := build/tsan
# The concurrency tests (threads and semaphores, the looper, element notices, FIFOs, the render
# hand-over, the signal looper's audio side, the pitch bay, the wrapper's render and the views'
# child locks): the programs that hold them, and their suites or names as a GoogleTest filter.
TSAN_PROGRAMS := tests_framework_common_core tests_framework_common_elements tests_signalbays_common \
                 tests_morwick_common_engine tests_pluginwrappers_common_RTAS_NoUI tests_framework_common_views
TSAN_TESTS  := ZViewTreeTest.WalksOfTheSubviewsWaitForTheChildLockOfEachViewTheyWalk:MidiNoteQueueConcurrency.*:ZLockedList.*:ZLockedVector.*:ZSemaphore.*:ZThread.*:ZLooperConcurrency.*:ZElementNotifyConcurrency.*:ZFifoBuffer.*:ZRenderHandOver.*:AudioDrainFixture.*:FillFixture.*:ZSignalLooperFill.*:CTemplateProcessRTASConcurrency.*:PsolaBayTest.ChangesFromTheMessageThread*
JOBS        ?= $(shell nproc 2>/dev/null || echo 2)
SUDO        := $(shell [ "$$(id -u)" = 0 ] || echo sudo)
# A locale with a decimal comma, for the number-parsing tests.
TEST_LOCALE := de_DE.UTF-8

# Installs those of the packages named in $(1) that are not installed yet, after one apt-get update.
define install_missing
missing=""; \
for p in $(1); do \
  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'install ok installed' || missing="$$missing $$p"; \
done; \
if [ -n "$$missing" ]; then \
  echo "Installing:$$missing"; \
  $(SUDO) apt-get update && \
  DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y --no-install-recommends $$missing; \
fi
endef

.PHONY: all deps fuzz-deps fuzz-build configure-check configure-release build-check build-release run test test-release tsan bench measure fuzz clean

all: build-release

deps:
	@$(call install_missing,$(PACKAGES))
	@if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$$'; then \
	  $(SUDO) localedef -i de_DE -f UTF-8 $(TEST_LOCALE) 2>/dev/null || \
	  echo "note: locale $(TEST_LOCALE) could not be made; its test cases will be skipped"; \
	fi

fuzz-deps: deps
	@$(call install_missing,$(FUZZ_PACKAGES))

configure-check: deps
	@cmake -S . -B $(CHECK_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Check >/dev/null

# One release folder for the programs (`make run`, `make bench`) and the release tests: its default
# target builds the programs, the bundles and the benchmark programs, "tests/all" the tests on the
# same objects.
configure-release: deps
	@cmake -S . -B $(RELEASE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON -DTARVO_TESTS_IN_ALL=OFF >/dev/null

build-check: configure-check
	cmake --build $(CHECK_DIR) -j $(JOBS)

build-release: configure-release
	cmake --build $(RELEASE_DIR) -j $(JOBS)

test: build-check
	cd $(CHECK_DIR) && ctest --output-on-failure -j $(JOBS)

# Every test, built as users build the code under test: optimised, without sanitizers, whose
# quarantine of freed memory hides what an allocator that reuses an address at once shows.
test-release: configure-release
	cmake --build $(RELEASE_DIR) -j $(JOBS) --target tests/all
	cd $(RELEASE_DIR) && ctest --output-on-failure -j $(JOBS)

tsan: deps
	@cmake -S . -B $(TSAN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Tsan >/dev/null
	cmake --build $(TSAN_DIR) -j $(JOBS) --target $(TSAN_PROGRAMS)
	@status=0; for p in $(TSAN_PROGRAMS); do \
	  echo "== $$p"; $(TSAN_DIR)/tests/$$p --gtest_filter='$(TSAN_TESTS)' --gtest_brief=1 || status=1; \
	done; exit $$status

run: build-release
	@./tools/run-example.sh $(RELEASE_DIR)

# Every benchmark program runs, then the host programs are measured as whole processes
# (start-up, speed, the memory of streams and of an open editor); the target fails when one fails.
bench: build-release
	@$(call install_missing,$(BENCH_PACKAGES))
	@status=0; for b in $(RELEASE_DIR)/bench/bench_*; do \
	  if [ -x "$$b" ]; then "$$b" || { echo "$$b failed"; status=1; }; fi; \
	done; ./bench/measure-hosts.sh --build $(RELEASE_DIR) || status=1; exit $$status

# The measured test set of the pitch detector (tools/measure/measure-pitch.py); the signals and
# renders stay in $(MEASURE_DIR). The tone files are rendered after each of MEASURE_OFFSETS samples
# of silence: eight onsets spread over one 512-sample engine block. MEASURE_ARGS passes more
# options, e.g. MEASURE_ARGS="--only upper".
MEASURE_DIR ?= build/measure
MEASURE_OFFSETS ?= 0,64,128,192,256,320,384,448
MEASURE_ARGS ?=
measure: configure-release
	@$(call install_missing,$(MEASURE_PACKAGES))
	cmake --build $(RELEASE_DIR) -j $(JOBS) --target bayrender
	$(MEASURE_PYTHON) tools/measure/measure-pitch.py --bayrender $(RELEASE_DIR)/hosts/bayrender/bayrender --work $(MEASURE_DIR) \
	    --offsets $(MEASURE_OFFSETS) $(MEASURE_ARGS)

# The fuzz harnesses built with clang and libFuzzer. CI builds them (`fuzz-build`), so that code
# one compiler takes and the other refuses fails there; `make test` runs each once over its seeds
# and regression inputs, built with the checked configuration.
fuzz-build: fuzz-deps
	@CC=clang CXX=clang++ cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Fuzz >/dev/null
	cmake --build $(FUZZ_DIR) --target fuzz_harnesses -j $(JOBS)

# Each fuzz harness under libFuzzer for FUZZ_SECONDS.
fuzz: fuzz-build
	@./tests/fuzz/run-fuzz.sh $(FUZZ_DIR) $(FUZZ_SECONDS) $(FUZZ_PARALLEL)

clean:
	rm -rf build out
