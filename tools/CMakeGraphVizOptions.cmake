# What tools/layer_graph.sh draws: the layers and the links between them, without the programs,
# tests, probes and outside libraries.
set(GRAPHVIZ_GRAPH_NAME "stuntgame layers")
set(GRAPHVIZ_EXTERNAL_LIBS FALSE)
set(GRAPHVIZ_GENERATE_PER_TARGET FALSE)
set(GRAPHVIZ_GENERATE_DEPENDERS FALSE)
set(GRAPHVIZ_IGNORE_TARGETS "^stuntgame" "^sg_app$" "^sg_probe_" "^fuzz_" "_bench$" "^sg_glad$")
