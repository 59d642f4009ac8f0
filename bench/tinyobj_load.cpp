// Comparison program for bench/obj_e2e.sh: loads an OBJ file (with its MTL) with tinyobjloader,
// triangulated, and writes nothing: the time of a well-known loader's parse alone. Built by the
// script against Debian's libtinyobjloader-dev; not part of vantor's build.
#include <tiny_obj_loader.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: tinyobj_load FILE.obj\n");
    return 2;
  }
  tinyobj::ObjReaderConfig config;
  config.triangulate = true;
  tinyobj::ObjReader reader;
  if (!reader.ParseFromFile(argv[1], config)) {
    std::fprintf(stderr, "tinyobj_load: %s\n", reader.Error().c_str());
    return 1;
  }
  std::size_t indices = 0;
  for (const auto& shape : reader.GetShapes()) indices += shape.mesh.indices.size();
  std::printf("%zu shapes, %zu positions, %zu triangles\n", reader.GetShapes().size(),
              reader.GetAttrib().vertices.size() / 3, indices / 3);
  return 0;
}
