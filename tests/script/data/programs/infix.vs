infix 3 left: _ avg _ => (a, b)=>{(a + b) / 2.0};
infix 1 right: _ unless _ => (x, c)=>{!c ? {x} : {"skipped"}};
[4 avg 6 avg 1, "ran" unless false, "ran" unless true]
