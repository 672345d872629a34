#!/usr/bin/env bash
# End-to-end: a few start/close cycles of the window under a flood of replies, each exiting 0.
# scripts/close-cycles runs fifty of them on AddressSanitizer and ThreadSanitizer builds.
exec bash "$(dirname "$0")/close_cycles.sh" "$1" 5 2000
