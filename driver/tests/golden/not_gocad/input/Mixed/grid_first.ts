GOCAD VSet 1
HEADER {
name:Lonely points
}
SUBVSET
VRTX 1 0 0 0
END
GOCAD TSurf 1
HEADER {
name:After
*solid*color:0.5 0.5 0.5 1
}
TFACE
VRTX 1 0 0 5
VRTX 2 1 0 5
VRTX 3 0 1 5
TRGL 1 2 3
END
