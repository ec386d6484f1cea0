makeAdder := (k)=>{ (x)=>{x + k} };
addTwo := makeAdder(2);
addTen := makeAdder(10);
[addTwo(1), addTen(1), addTwo(addTen(0))]
