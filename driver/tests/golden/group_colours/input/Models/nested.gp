GOCAD HeterogeneousGroup 1
HEADER {
name:Model
*solid*color:0.8 0.2 0.1 1
*line*color:0 0.4 1 1
}
BEGIN_MEMBERS
GOCAD HomogeneousGroup 1
HEADER {
name:Horizons
}
TYPE TSurf
BEGIN_MEMBERS
GOCAD TSurf 1
HEADER {
name:Base
}
TFACE
VRTX 1 0 0 0
VRTX 2 1 0 0
VRTX 3 0 1 0
TRGL 1 2 3
END
GOCAD TSurf 1
HEADER {
name:Top
*solid*color:0 0.6 0.3 1
}
TFACE
VRTX 1 0 0 1
VRTX 2 1 0 1
VRTX 3 0 1 1
TRGL 1 2 3
END
END_MEMBERS
END
GOCAD PLine 1
HEADER {
name:Trace
}
ILINE
VRTX 1 0 0 0
VRTX 2 1 1 0
SEG 1 2
END
END_MEMBERS
END
