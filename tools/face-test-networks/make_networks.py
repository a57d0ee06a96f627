#!/usr/bin/env python3
"""Writes three tiny face networks of the cascade's shapes for the photo library's tests.

The proposal network reads the mean level of each 12 x 12 cell (stride 2): its face probability is
sigmoid(GAIN * mean + BIAS) of the normalised pixels, so a bright square on black is a face and black is
not; its regression is 0. The refinement and output networks answer every crop alike with the
probabilities, regressions and landmarks below. Tensors are batch, height, width, channels, with the
height along the image's x axis, as the executor writes them.

Usage: make_networks.py OUTDIR
"""
import os
import sys

import numpy as np
import onnx
from onnx import TensorProto, helper, numpy_helper

GAIN = 8.0
BIAS = -4.0
RNET_PROBABILITY = 0.8
ONET_PROBABILITY = 0.95
LANDMARKS = [0.3, 0.7, 0.5, 0.35, 0.65, 0.35, 0.35, 0.55, 0.75, 0.75]


def const(name, array):
    return numpy_helper.from_array(np.asarray(array, dtype=np.float32), name)


def save(model, path):
    onnx.checker.check_model(model)
    tmp = path + ".tmp"
    onnx.save(model, tmp)
    os.replace(tmp, path)


def pnet(path):
    nodes = [
        helper.make_node("Transpose", ["input"], ["nchw"], perm=[0, 3, 1, 2]),
        helper.make_node("Conv", ["nchw", "reg_w", "reg_b"], ["reg_nchw"], kernel_shape=[12, 12], strides=[2, 2]),
        helper.make_node("Conv", ["nchw", "face_w", "face_b"], ["face_logit"], kernel_shape=[12, 12], strides=[2, 2]),
        helper.make_node("Sigmoid", ["face_logit"], ["face_p"]),
        helper.make_node("Concat", ["face_p", "face_p"], ["prob_nchw"], axis=1),
        helper.make_node("Transpose", ["reg_nchw"], ["regression"], perm=[0, 2, 3, 1]),
        helper.make_node("Transpose", ["prob_nchw"], ["probability"], perm=[0, 2, 3, 1]),
    ]
    inits = [
        const("reg_w", np.zeros((4, 3, 12, 12))),
        const("reg_b", np.zeros(4)),
        const("face_w", np.full((1, 3, 12, 12), GAIN / (3 * 144))),
        const("face_b", [BIAS]),
    ]
    graph = helper.make_graph(
        nodes, "pnet", [helper.make_tensor_value_info("input", TensorProto.FLOAT, [1, "W", "H", 3])],
        [helper.make_tensor_value_info("regression", TensorProto.FLOAT, [1, "D1", "D2", 4]),
         helper.make_tensor_value_info("probability", TensorProto.FLOAT, [1, "D1", "D2", 2])], inits)
    save(helper.make_model(graph, opset_imports=[helper.make_opsetid("", 11)]), path)


def constant_net(path, name, size, outputs):
    """A network whose every crop gives the same rows: a flattened input times zero weights plus bias."""
    nodes = [helper.make_node("Flatten", ["input"], ["flat"], axis=1)]
    inits, infos = [], []
    for out_name, values in outputs:
        values = np.asarray(values, dtype=np.float32)
        nodes.append(helper.make_node("Gemm", ["flat", out_name + "_w", out_name + "_b"], [out_name], transB=1))
        inits += [const(out_name + "_w", np.zeros((len(values), size * size * 3))), const(out_name + "_b", values)]
        infos.append(helper.make_tensor_value_info(out_name, TensorProto.FLOAT, ["N", len(values)]))
    graph = helper.make_graph(
        nodes, name, [helper.make_tensor_value_info("input", TensorProto.FLOAT, ["N", size, size, 3])], infos, inits)
    save(helper.make_model(graph, opset_imports=[helper.make_opsetid("", 11)]), path)


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    pnet(os.path.join(out, "pnet.onnx"))
    constant_net(os.path.join(out, "rnet.onnx"), "rnet", 24,
                 [("regression", [0, 0, 0, 0]), ("probability", [1 - RNET_PROBABILITY, RNET_PROBABILITY])])
    constant_net(os.path.join(out, "onet.onnx"), "onet", 48,
                 [("regression", [0, 0, 0, 0]), ("landmarks", LANDMARKS),
                  ("probability", [1 - ONET_PROBABILITY, ONET_PROBABILITY])])


if __name__ == "__main__":
    main()
