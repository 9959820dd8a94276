MR 1
MR 1
MR 1
MR 1
MR 1
MR 1
MR 1
MR 1
