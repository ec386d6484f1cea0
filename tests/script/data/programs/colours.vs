red := math.HSV2RGB([0, 1, 1, 0.5]);
back := math.RGB2HSV(red);
"red " + red + " back " + back
