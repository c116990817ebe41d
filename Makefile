# Entry points for a fresh Debian 12 machine (see README.md).
#   make play   installs what is missing, builds, makes the sample game and plays it
#   make test   the same set-up, then every test (ctest, the Xvfb tests, the fuzz smoke,
#               a play test under the address and undefined sanitizers)
#   make recording    the play bot plays sample/playthrough/walkthrough.txt and writes
#                     sample/playthrough/recording.txt (commit it with the walkthrough)
#   make screenshots  the recording replayed in a real window under Xvfb, one
#                     screenshot per stage in $(SCREENSHOTS)
BUILD ?= build
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 20
# The play tests make test runs under the sanitizers: a test program and a gtest
# filter (an empty program: none).
SANITIZE_PROGRAM ?= test_app
SANITIZE_FILTER ?= SamplePlay.*
CMAKE_FLAGS ?=
SCREENSHOTS ?= $(BUILD)/screenshots

.PHONY: all setup build play test recording screenshots fuzz bench clean

all: build

setup:
	@./scripts/setup.sh

build: setup
	@cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS) > /dev/null
	@cmake --build $(BUILD) -j $(JOBS)

play: build
	cd $(BUILD)/game && ../bin/marrowick

test: build
	@# A build right after a build has nothing to do (the sample game is made only when
	@# its sources or tools change); CMake's own check for new source files aside.
	@steps=$$(cmake --build $(BUILD) | grep '^\[' | grep -v 'Re-checking globbed directories'); \
		if [ -n "$$steps" ]; then echo "a build with nothing changed ran: $$steps"; exit 1; fi
	@# The window tests run one at a time under their own Xvfb, beside the headless suite
	@# (both are led by a play-through of minutes); their output follows the suite's.
	@xvfb-run -a -s "-screen 0 1280x1024x24" ctest --test-dir $(BUILD) -L xvfb --output-on-failure \
		> $(BUILD)/xvfb-tests.log 2>&1 & xvfb=$$!; \
	ctest --test-dir $(BUILD) -LE xvfb -j $(JOBS) --output-on-failure; headless=$$?; \
	wait $$xvfb; window=$$?; echo "== the tests under Xvfb"; cat $(BUILD)/xvfb-tests.log; \
	[ $$headless -eq 0 ] && [ $$window -eq 0 ]
	@if [ "$(FUZZ_SECONDS)" -gt 0 ]; then FUZZ_JOBS=$(JOBS) ./fuzz/run.sh $(FUZZ_SECONDS); fi
	@if [ -n "$(SANITIZE_PROGRAM)" ]; then \
		JOBS=$(JOBS) ./scripts/reliability/sanitize-play.sh $(SANITIZE_PROGRAM) '$(SANITIZE_FILTER)'; fi

recording: build
	$(BUILD)/bin/playbot sample/playthrough/walkthrough.txt sample/playthrough/recording.txt

screenshots: build
	@rm -rf $(SCREENSHOTS) && mkdir -p $(SCREENSHOTS)
	MARROWICK_SCREENSHOTS=$(abspath $(SCREENSHOTS)) xvfb-run -a -s "-screen 0 1280x1024x24" \
		$(BUILD)/bin/test_xvfb --gtest_filter='PlaythroughWindow.*'
	@echo "The screenshots of the play-through are in $(abspath $(SCREENSHOTS))"

fuzz: setup
	./fuzz/run.sh $(FUZZ_SECONDS)

bench: build
	@for b in $(BUILD)/bin/bench_*; do echo "== $$b"; $$b || exit 1; done

clean:
	rm -rf $(BUILD) build-fuzz build-fuzz.log build-asan build-asan.log
