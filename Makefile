# The two commands of the README. Both install what they need first.
JOBS ?= $(shell nproc)

.PHONY: run test build-release build-debug deps clean

run: build-release
	./build/release/quorvane $(ARGS)

test: build-debug
	ctest --preset debug -j $(JOBS)

build-release: deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS)

build-debug: deps
	cmake --preset debug
	cmake --build --preset debug -j $(JOBS)

deps:
	scripts/install-deps

clean:
	rm -rf build
