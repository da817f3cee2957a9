// A small counter, used by the README's first command.
`define WIDTH 8

module counter #(parameter int W = `WIDTH) (
  input  logic         clk,
  input  logic         rst_n,
  output logic [W-1:0] count
);
  always_ff @(posedge clk or negedge rst_n)
    if (!rst_n) count <= '0;
    else        count <= count + 1'b1;
endmodule
