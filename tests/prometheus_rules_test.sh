#!/usr/bin/env bash
# The shipped alert rules load, and fire as written against series written by hand.
set -euo pipefail
source_dir=${1:?usage: prometheus_rules_test.sh SOURCE-DIR}
command -v promtool >/dev/null || { echo "promtool is missing (scripts/deps test installs prometheus)"; exit 77; }
promtool check rules "$source_dir/prometheus/lanseeker.rules.yml"
promtool test rules "$source_dir/tests/data/prometheus/lanseeker_rules_test.yml"
