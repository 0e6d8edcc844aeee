#!/usr/bin/env bash
# Draws the layer graph the build declares (CMakeLists.txt) into docs/layers.png:
#   tools/layer_graph.sh
# It configures a throwaway build tree with `cmake --graphviz` and lays the graph out with `dot`
# (graphviz, installed by scripts/setup.sh). An arrow points from a layer to one it links.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cp "$root/tools/CMakeGraphVizOptions.cmake" "$tmp/"
cmake -S "$root" -B "$tmp" -DSG_BENCH=OFF --graphviz="$tmp/layers.dot" > /dev/null
mkdir -p "$root/docs"
# Without cmake's legend of target kinds; layers named without their sg_ prefix.
awk '/^subgraph clusterLegend/ { skip = 1 } skip && /^}/ { skip = 0; next } !skip' "$tmp/layers.dot" |
  sed -e 's/"sg_\([a-z0-9_]*\)"/"\1"/g' |
  dot -Tpng -Grankdir=BT -Gdpi=80 -o "$root/docs/layers.png"
echo "wrote docs/layers.png"
