GOCAD GSurf 1
HEADER {
name:Surface
*solid*color:0 0.5 1 1
}
# heights are depths
ZPOSITIVE Depth
ORIGIN 0 0 0
AXIS_U 30 0 0
AXIS_V 0 10 0
AXIS_W 0 0 1
AXIS_MIN 0 0 0
AXIS_MAX 1 1 1
AXIS_N 4 2
PROPERTY 1 W
PROP_FILE 1 surface_w@@
END
