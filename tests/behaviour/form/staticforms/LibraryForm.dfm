object LibraryForm: TTestForm
  Tag = 3
end
